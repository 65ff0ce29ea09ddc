#pragma once

#include "app/update_prompter.h"
#include "commons/platform/clock.h"
#include "commons/platform/desktop_notifier.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"
#include "commons/platform/url_launcher.h"
#include "commons/platform/window_close.h"
#include "memory_secret_store.h"

#include <QList>
#include <QUrl>

#include <memory>

// Records the toasts shown.
class FakeToastPresenter : public ToastPresenter {
public:
    void show(const Toast &toast) override { toasts.append(toast); }
    QList<Toast> toasts;
};

// Records the questions asked, with their options, and answers what the test
// scripted (true by default). A confirm that would leave the dialog open (its
// action failed, or it does not close on confirm) stands for a cancel.
class FakeDialogPresenter : public DialogPresenter {
public:
    QCoro::Task<std::optional<bool>> confirm(ConfirmationRequest request) override;
    void setNextAnswer(std::optional<bool> answer) { m_nextAnswer = answer; }
    QList<ConfirmationRequest> requests;

private:
    std::optional<bool> m_nextAnswer = true;
};

// Records the addresses opened.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return canOpen;
    }
    QList<QUrl> opened;
    bool canOpen = true;
};

// Answers the folder or file the test scripted (none: cancelled) and records the questions.
class FakeFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override
    {
        titles.append(title);
        co_return std::exchange(m_nextFolder, std::nullopt);
    }
    QCoro::Task<std::optional<QString>> pickFile(QString title, QString startFolder, QStringList) override
    {
        titles.append(title);
        fileStarts.append(startFolder);
        co_return std::exchange(m_nextFile, std::nullopt);
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedPath, QStringList) override
    {
        titles.append(title);
        saveSuggestions.append(suggestedPath);
        co_return std::exchange(m_nextSaveFile, std::nullopt);
    }
    void setNextFolder(std::optional<QString> folder) { m_nextFolder = std::move(folder); }
    void setNextFile(std::optional<QString> file) { m_nextFile = std::move(file); }
    void setNextSaveFile(std::optional<QString> file) { m_nextSaveFile = std::move(file); }
    QStringList titles;
    QStringList fileStarts; // where each file picker opened
    QStringList saveSuggestions; // the path each save picker proposed

private:
    std::optional<QString> m_nextFolder;
    std::optional<QString> m_nextFile;
    std::optional<QString> m_nextSaveFile;
};

// Records what was copied and holds the latest text until cleared.
class FakeClipboard : public Clipboard {
public:
    void setText(const QString &text) override
    {
        copied.append(text);
        current = text;
    }
    QString text() const override { return current; }
    void clear() override { current.clear(); }
    QStringList copied;
    QString current;
};

// Time that passes only when the test says so.
class FakeClock : public Clock {
public:
    void callAfter(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        m_due.append({m_now + delay, std::move(call)});
    }
    // Moves time forward, running every call that falls due, in time order.
    void advance(std::chrono::milliseconds by);

private:
    struct Due {
        std::chrono::milliseconds at;
        std::function<void()> call;
    };
    std::chrono::milliseconds m_now{0};
    QList<Due> m_due;
};

// Records the desktop notifications sent.
class FakeDesktopNotifier : public DesktopNotifier {
public:
    struct Notification {
        QString title;
        QString body;
    };
    void notify(const QString &title, const QString &body) override { notifications.append({title, body}); }
    QList<Notification> notifications;
};

// Records the update offers and answers the scripted choices (none: the prompt
// went away), "later" when none is left.
class FakeUpdatePrompter : public UpdatePrompter {
public:
    QCoro::Task<std::optional<UpdateChoice>> ask(UpdateOffer offer) override
    {
        offers.append(offer);
        co_return choices.isEmpty() ? UpdateChoice::later : choices.takeFirst();
    }
    QList<UpdateOffer> offers;
    QList<std::optional<UpdateChoice>> choices;
};

// Stands for the window's close button: requestClose() clicks it, and the test
// reads whether the window was closed for good.
class FakeWindowClose : public WindowCloseInterception {
public:
    void setPreventClose(bool prevent) override { m_prevent = prevent; }
    bool isPreventClose() const override { return m_prevent; }
    void closeForGood() override
    {
        m_prevent = false;
        ++closedForGood;
    }
    // What the window's close button does: a request while prevented, else the end.
    void requestClose()
    {
        if (m_prevent)
            emit closeRequested();
        else
            ++closedForGood;
    }
    int closedForGood = 0;

private:
    bool m_prevent = false;
};

// The fakes, registered in the locator in place of the desktop's services.
struct FakePlatform {
    FakePlatform();

    std::shared_ptr<FakeToastPresenter> toasts = std::make_shared<FakeToastPresenter>();
    std::shared_ptr<FakeDialogPresenter> dialogs = std::make_shared<FakeDialogPresenter>();
    std::shared_ptr<FakeUrlLauncher> urls = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeUpdatePrompter> updates = std::make_shared<FakeUpdatePrompter>();
    std::shared_ptr<FakeFilePicker> files = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeWindowClose> windowClose = std::make_shared<FakeWindowClose>();
    std::shared_ptr<FakeDesktopNotifier> notifier = std::make_shared<FakeDesktopNotifier>();
};
