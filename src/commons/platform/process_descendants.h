#pragma once

#include <cstdint>
#include <vector>

// One process of a snapshot of the system's processes. Windows keeps a process's
// parent id after the parent has ended and may give that id to a new process, so
// the creation time tells a parent from a later process that took its id.
struct ProcessEntry {
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    std::uint64_t createdAt = 0; // in any unit that grows with time

    bool operator==(const ProcessEntry &) const = default;
};

// Every process in `running` that one of `tree` started, and those they started,
// parents before their children; `tree` itself left out: how a tree is ended, one
// look after another, when it could not be kept in a job. `tree` holds processes
// that have ended too, whose children live on. A process is a child of its parent
// only if it was created no earlier than the parent and before any later process
// took the parent's id, so that a reused id adopts nobody.
std::vector<ProcessEntry> descendantsOf(const std::vector<ProcessEntry> &tree,
                                        const std::vector<ProcessEntry> &running);
