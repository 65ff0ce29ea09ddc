// The project file `.tarnix`, read into a form that offers one application and two Flutter versions.
#include "fuzz_input.h"

#include "builds/project/tarnix_file.h"

namespace {

StartFormValues offeredValues()
{
    StartFormValues values;
    values.setApplications(QList<Application>{{"abc123", "Demo", "Demo", "io.demo", nullptr}});
    values.setFlutterVersions(QStringList{"3.24.5", "3.22.0"});
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFormValues values = offeredValues();
    TarnixFile::apply(textOf(data, size), values);
    const QString saved = TarnixFile::textOf(values);
    TarnixFile::saveProblem(values);
    StartFormValues reread = offeredValues();
    TarnixFile::apply(saved, reread);
    require(TarnixFile::textOf(reread) == saved, "a saved file reads back as the values it was saved from");
    return 0;
}
