// The ignore file `.tarnixignore`, and the look-ups packing makes with its patterns.
#include "fuzz_input.h"

#include "builds/archive/ignore_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IgnoreRules rules = IgnoreRules::parse(textOf(data, size)).withFixedPatterns();
    for (const QString &name : {QStringLiteral("lib"), QStringLiteral("build"), QStringLiteral("pubspec.yaml")}) {
        rules.directoryRuleFor(name);
        rules.fileRuleFor(name);
    }
    return 0;
}
