#pragma once

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

#include <optional>
#include <type_traits>

// Tells the awaiting side that a window answered or went away.
class AnswerRelay : public QObject {
    Q_OBJECT
signals:
    void settled();
};

// What `window` answers through its signal `answered`, or none when the window is
// destroyed before it answers, so that whoever waits for a dialog, a picker or a
// prompt never waits forever. The answer is taken when the signal fires, while
// the window still exists.
template<typename Window, typename Sender, typename Arg>
QCoro::Task<std::optional<std::remove_cvref_t<Arg>>> awaitAnswer(Window *window, void (Sender::*answered)(Arg))
{
    static_assert(std::is_base_of_v<Sender, Window>);
    AnswerRelay relay;
    std::optional<std::remove_cvref_t<Arg>> answer;
    QObject::connect(window, answered, &relay, [&answer, &relay](Arg value) {
        if (answer)
            return;
        answer = value;
        emit relay.settled();
    });
    QObject::connect(window, &QObject::destroyed, &relay, &AnswerRelay::settled);
    co_await qCoro(&relay, &AnswerRelay::settled);
    co_return answer;
}
