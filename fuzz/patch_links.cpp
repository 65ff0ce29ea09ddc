// The reader of the links a served patch creates, and the check made on each.
#include "fuzz_input.h"

#include "builds/results/patch_links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PatchLinks links = readPatchLinks(bytesOf(data, size));
    for (const PatchLink &link : links.links) {
        if (link.path.startsWith(u'/'))
            require(leadsOutsideProject(link.path, QStringLiteral("x")), "an absolute link path leaves the project");
        leadsOutsideProject(link.path, link.target);
    }
    return 0;
}
