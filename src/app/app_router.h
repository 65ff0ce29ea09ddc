#pragma once

#include "commons/navigation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The route table and the navigation state of the window: the root stack
// (splash, login, registration, questionnaire, home) and, inside home, one stack
// per section, each kept while other sections are shown.
class AppRouter : public QObject, public Navigation {
    Q_OBJECT
public:
    using Route = Routes::Route;
    using Section = Routes::Section;
    static constexpr int sectionCount = Routes::sectionCount;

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

    void push(Route route, QVariant arguments = {}) override;
    void replace(Route route, QVariant arguments = {}) override;
    void replaceAll(const QList<Route> &routes) override;
    void navigate(Route route, QVariant arguments = {}) override;
    bool canPop() const override;
    bool canPop(Section section) const override;
    void pop() override;

    Section activeSection() const { return m_activeSection; }
    void setActiveSection(Section section);

signals:
    void stackChanged();
    void sectionStackChanged(Routes::Section section);
    void activeSectionChanged(Routes::Section section);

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
