/*
 * Keeps the text and the selection of each menu field in step, from both directions. The
 * set...Text() methods store what was typed and derive the selection from it; the select...()
 * methods store the choice and derive the text.
 */
#include "builds/project/start_form_values.h"

#include "builds/label_map.h"

namespace {

// What a menu field selects once its text changed: the current value while the
// text is still its label, else the value whose label the text is, or "".
QString valueForText(const LabelMap &map, const QString &selected, const QString &text)
{
    // Asking the current value first keeps it selected even if another value has the same label.
    return map.label(selected) == text ? selected : map.valueOf(text).value_or(QString());
}

} // namespace

QString applicationDisplayText(const Application &application)
{
    return QStringLiteral("%1 (%2)").arg(application.name, application.key);
}

void StartFormValues::setApplicationText(const QString &text)
{
    m_applicationText = text;
    if (m_selectedApplication && applicationDisplayText(*m_selectedApplication) == text)
        return;
    // Without a list the earlier choice stands.
    if (!m_applications)
        return;
    // Cleared before the search, so a text that names no entry selects nothing: "Demo (abc12"
    // drops the choice and "Demo (abc123)" finds it again.
    m_selectedApplication.reset();
    for (const Application &application : *m_applications) {
        if (applicationDisplayText(application) == text) {
            m_selectedApplication = application;
            return;
        }
    }
}

void StartFormValues::selectApplication(std::optional<Application> application)
{
    // The text must be made first, as the next line moves the application away.
    m_applicationText = application ? applicationDisplayText(*application) : QString();
    m_selectedApplication = std::move(application);
}

void StartFormValues::setBuildTypeText(const QString &text)
{
    m_buildTypeText = text;
    m_selectedBuildType = valueForText(buildTypeMap(), m_selectedBuildType, text);
}

void StartFormValues::selectBuildType(const QString &value)
{
    m_selectedBuildType = value;
    m_buildTypeText = buildTypeMap().label(value).value_or(QString());
}

void StartFormValues::setFlutterVersionText(const QString &text)
{
    m_flutterVersionText = text;
    // selectFlutterVersion() accepts versions that are not offered; without this check, setting
    // the same text again would drop such a choice. Any other text needs the list, and without one
    // it clears the selection.
    if (m_selectedFlutterVersion == text)
        return;
    if (m_flutterVersions && m_flutterVersions->contains(text))
        m_selectedFlutterVersion = text;
    else
        m_selectedFlutterVersion.reset();
}

void StartFormValues::selectFlutterVersion(std::optional<QString> version)
{
    // Copied out before the move below empties the parameter.
    m_flutterVersionText = version.value_or(QString());
    m_selectedFlutterVersion = std::move(version);
}

void StartFormValues::setModeText(const QString &text)
{
    m_modeText = text;
    m_selectedMode = valueForText(modeMap(), m_selectedMode, text);
}

void StartFormValues::selectMode(const QString &value)
{
    m_selectedMode = value;
    m_modeText = modeMap().label(value).value_or(QString());
}
