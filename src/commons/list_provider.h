#pragma once

#include "commons/dev_log.h"
#include "commons/http/api_response.h"
#include "commons/platform/toast_presenter.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

// The signal and busy flag of a shared list holder.
class ListProviderBase : public QObject {
    Q_OBJECT
public:
    bool loading() const { return m_loading; }
    void setLoading(bool loading)
    {
        m_loading = loading;
        emit changed();
    }

signals:
    void changed();

protected:
    using QObject::QObject;

private:
    bool m_loading = false;
};

// A shared list of service records (each with a `key`) and the way every holder
// fetches it and deletes from it.
template<typename T>
class ListProvider : public ListProviderBase {
public:
    // Absent until loaded, while a fetch runs and after a failed one.
    const std::optional<QList<T>> &list() const { return m_list; }
    bool hasItems() const { return m_list && !m_list->isEmpty(); }

protected:
    using ListProviderBase::ListProviderBase;

    // Empties the list and fetches it; a failure is logged after `failureLine`
    // and shown in an error toast, and leaves the list absent. When fetches
    // overlap, the one started last has the last word: an earlier answer may
    // predate a change (a deletion) that the later one already shows.
    QCoro::Task<APIResponse<QList<T>>> fetchList(std::function<QCoro::Task<APIResponse<QList<T>>>()> request,
                                                 QString failureLine)
    {
        QPointer self(this);
        const quint64 fetch = ++m_latestFetch;
        m_list.reset();
        setLoading(true);
        auto response = co_await request();
        if (!self || fetch != m_latestFetch)
            co_return response;
        if (response.error) {
            devLog(failureLine + response.detail);
            showErrorToast(response.detail);
        } else {
            m_list = response.data;
        }
        setLoading(false);
        co_return response;
    }

    // Deletes on the service, then drops every record with `key` from the list
    // (no new fetch); a failure is logged and shown and changes nothing.
    QCoro::Task<APIResponse<bool>> deleteFromList(QString key, std::function<QCoro::Task<APIResponse<bool>>()> request,
                                                  QString failureLine)
    {
        QPointer self(this);
        setLoading(true);
        auto response = co_await request();
        if (!self)
            co_return response;
        if (response.error) {
            devLog(failureLine + response.detail);
            showErrorToast(response.detail);
        } else {
            if (m_list)
                m_list->removeIf([&key](const T &record) { return record.key == key; });
            showSuccessToast(QStringLiteral("Delete completed"));
        }
        setLoading(false);
        co_return response;
    }

    // Changes a present list in place and notifies; an absent one stays absent.
    void editList(const std::function<void(QList<T> &)> &edit)
    {
        if (!m_list)
            return;
        edit(*m_list);
        emit changed();
    }

private:
    std::optional<QList<T>> m_list;
    quint64 m_latestFetch = 0;
};
