/*
 * Works out, from a snapshot of processes, which ones descend from a given tree. It walks a stack
 * of parents, and each child found becomes a parent to look under in turn. Creation times decide
 * whether a matching parent id is genuine.
 */
#include "commons/platform/process_descendants.h"

#include <algorithm>
#include <optional>

namespace {

// When a process other than `parent` took its id, if one did.
std::optional<std::uint64_t> idTakenAt(const ProcessEntry &parent, const std::vector<ProcessEntry> &running)
{
    const auto successor = std::find_if(running.begin(), running.end(), [&](const ProcessEntry &entry) {
        return entry.id == parent.id && entry.createdAt > parent.createdAt;
    });
    return successor == running.end() ? std::nullopt : std::optional(successor->createdAt);
}

bool isChild(const ProcessEntry &entry, const ProcessEntry &parent, std::optional<std::uint64_t> idTaken)
{
    // With a parent created at 100 whose id was taken at 250, an entry of 180 is a child and one
    // of 250 is not.
    return entry.parentId == parent.id && entry.createdAt >= parent.createdAt
           && (!idTaken || entry.createdAt < *idTaken);
}

} // namespace

std::vector<ProcessEntry> descendantsOf(const std::vector<ProcessEntry> &tree, const std::vector<ProcessEntry> &running)
{
    const auto seen = [&tree](const std::vector<ProcessEntry> &found, const ProcessEntry &entry) {
        return std::find(tree.begin(), tree.end(), entry) != tree.end()
               || std::find(found.begin(), found.end(), entry) != found.end();
    };
    std::vector<ProcessEntry> found;
    // Reversed because parents are taken from the back, so the tree's first entry is looked at
    // first.
    std::vector<ProcessEntry> parents(tree.rbegin(), tree.rend());
    while (!parents.empty()) {
        // A copy, since the next line destroys the element and later pushes may move the rest.
        const ProcessEntry parent = parents.back();
        parents.pop_back();
        const std::optional<std::uint64_t> idTaken = idTakenAt(parent, running);
        for (const ProcessEntry &entry : running) {
            if (!isChild(entry, parent, idTaken) || seen(found, entry))
                continue;
            found.push_back(entry);
            parents.push_back(entry);
        }
    }
    return found;
}
