#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The route table and the navigation state of the window: the root stack
// (splash, login, registration, questionnaire, home) and, inside home, one stack
// per section, each kept while other sections are shown.
class AppRouter : public QObject {
    Q_OBJECT
public:
    enum class Route {
        SplashRoute,
        LoginRoute,
        RegisterRoute,
        OnboardingFormRoute,
        HomeRoute,
        ProfileHomeRoute,
        ProfileDetailRoute,
        BuildsHomeRoute,
        BuildsListRoute,
        BuildsRoute,
        BuildDetailRoute,
        ApplicationsHomeRoute,
        ApplicationsListRoute,
        ApplicationsCreateRoute,
        ApplicationsImportRoute,
        AppleHomeRoute,
        AppleListRoute,
        AppleAddRoute,
        TeamHomeRoute,
        TeamListRoute,
        TeamDetailRoute,
    };
    Q_ENUM(Route)

    // The home screen's sections, in the order of their tabs.
    enum class Section { profile, builds, applications, apple, team };
    static constexpr int sectionCount = 5;

    // One page on a stack. The id tells two pages of the same route apart.
    struct Entry {
        Route route;
        QVariant arguments;
        quint64 id;
    };

    explicit AppRouter(QObject *parent = nullptr);

    static QString path(Route route);
    // The section a route belongs to, or none for root routes.
    static std::optional<Section> sectionOf(Route route);

    const QList<Entry> &stack() const { return m_root; }
    Route top() const { return m_root.last().route; }
    const QList<Entry> &sectionStack(Section section) const { return m_sections[int(section)]; }

    void push(Route route, QVariant arguments = {});
    void replace(Route route, QVariant arguments = {});
    void replaceAll(const QList<Route> &routes);
    // Goes to `route` wherever it lies, activating its section's tab.
    void navigate(Route route, QVariant arguments = {});
    // Back one page in the active section, or on the root stack outside home.
    bool canPop() const;
    void pop();

    Section activeSection() const { return m_activeSection; }
    void setActiveSection(Section section);

signals:
    void stackChanged();
    void sectionStackChanged(AppRouter::Section section);
    void activeSectionChanged(AppRouter::Section section);

private:
    Entry entry(Route route, QVariant arguments = {});
    // Home opens on the builds list, every section at its first page.
    void resetSections();
    bool homeIsShown() const { return top() == Route::HomeRoute; }

    QList<Entry> m_root;
    std::array<QList<Entry>, sectionCount> m_sections;
    Section m_activeSection = Section::builds;
    quint64 m_nextId = 1;
};
