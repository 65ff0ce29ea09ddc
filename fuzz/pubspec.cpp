// The app version and build number of `pubspec.yaml`.
#include "fuzz_input.h"

#include "builds/project/pubspec_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFormValues values;
    PubspecFile::apply(bytesOf(data, size), values);
    return 0;
}
