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
    // Not a fresh form: a field left empty is not written, and a fresh form has defaults.
    TarnixFile::apply(saved, values);
    require(TarnixFile::textOf(values) == saved, "reading the saved file into the form changes nothing");
    return 0;
}
