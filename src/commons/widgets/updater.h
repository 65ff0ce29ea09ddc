#pragma once

#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// Tells the views built from a record that the record was replaced.
class UpdaterNotifier : public QObject {
    Q_OBJECT
signals:
    void updated();
};

// Holds one table record, so that single cells can show a newer version of it
// without the table being rebuilt.
template<typename T>
class Updater : public UpdaterNotifier {
public:
    explicit Updater(T record)
        : m_record(std::move(record))
    {
    }

    const T &record() const { return m_record; }
    const T &update(T record)
    {
        m_record = std::move(record);
        emit updated();
        return m_record;
    }

    // A view showing `build(record)`, built again whenever the record is replaced.
    QWidget *builder(std::function<QWidget *(const T &)> build)
    {
        auto *host = new QWidget;
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        const auto rebuild = [this, host, layout, build] {
            while (QLayoutItem *item = layout->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            layout->addWidget(build(m_record), 0, Qt::AlignCenter);
        };
        QObject::connect(this, &UpdaterNotifier::updated, host, rebuild);
        rebuild();
        return host;
    }

private:
    T m_record;
};
