// The shared form and feedback controls.

#include "commons/check_box_controllers.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/check_box_list_view.h"
#include "commons/widgets/expansion_tile_card.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/labelled_inputs.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "screenshots.h"
#include "styles/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>
#include <QToolButton>

namespace {

// Builds a list controller from (value, locked) pairs. A locked entry also gets the text saying
// why it is locked, and an unlocked one gets nullopt, so {{false, false}, {true, true}} gives a
// free unticked box at 0 and a locked ticked box at 1.
std::unique_ptr<CheckBoxListViewController> listOf(QList<std::pair<bool, bool>> valuesAndLocks)
{
    std::vector<std::unique_ptr<CheckBoxController>> controllers;
    for (const auto &[value, locked] : valuesAndLocks)
        controllers.push_back(std::make_unique<CheckBoxController>(
            value, locked, locked ? std::optional<QString>("available via the account Main (k1)") : std::nullopt));
    // The list controller takes over the item controllers, and CheckBox is later built on a
    // reference from at(). The returned list therefore has to outlive the boxes; the tests get
    // this by declaring it first.
    return std::make_unique<CheckBoxListViewController>(std::move(controllers));
}

} // namespace

// QTEST_MAIN builds the application and then one object of this class, so a member such as
// m_platform is shared by the tests below and keeps what earlier ones recorded.
class TestControls : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

private slots:
    // Runs once before the first test, so the widgets are created with the theme already in place.
    void initTestCase() { Theme::apply(*qApp); }

    void formHeader_keepsASpacedMarkOnItsWordsLine()
    {
        FormFrame frame(false);
        frame.addHeader(QStringLiteral("Title"), QStringLiteral("Sure ? Yes : no ; a!b, x !"));
        QStringList texts;
        for (const QLabel *label : frame.findChildren<QLabel *>())
            texts.append(label->text());
        // A plain space before ?, :, ; or ! must become a no-break space, which stops the mark
        // from wrapping to a line of its own. "a!b" has no space there and stays as it was.
        QVERIFY2(texts.contains(QStringLiteral("Sure\u00a0? Yes\u00a0: no\u00a0; a!b, x\u00a0!")),
                 qPrintable(texts.join(u'|')));
    }

    void checkBox_lockedIgnoresClicks_unlockedRecordsTheChange()
    {
        auto list = listOf({{false, false}, {true, true}});
        CheckBox open(list->at(0));
        CheckBox locked(list->at(1));
        open.click();
        locked.click();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(list->controllersHasChanged(), (QList<bool>{true, false}));
        QCOMPARE(list->at(1).value(), std::optional(true));
    }

    void itemErrors_makeHasErrorsTrue_untilAllAreCleared()
    {
        auto list = listOf({{false, false}, {false, false}});
        QVERIFY(!list->hasErrors());
        // The error goes on item 1 while item 0 stays clean, so one faulty item has to be enough
        // for the whole list. Setting nullopt clears it again.
        list->setItemError(1, "Link failed");
        QVERIFY(list->hasErrors());
        list->setItemError(1, std::nullopt);
        QVERIFY(!list->hasErrors());
    }

    void listView_showsLockMessage_orTheEmptyView()
    {
        auto list = listOf({{true, true}});
        CheckBoxListView view(
            1, *list,
            [&list](qsizetype index, CheckBox *box) {
                return new CheckboxableListItem("Demo App", box, list->itemError(index));
            },
            [] { return new QLabel("nothing"); });
        auto *lock = view.findChild<QLabel *>("lockMessageLabel");
        QVERIFY(lock);
        // The view puts the lock reason in parentheses of its own, hence the doubled one at the
        // end: the reason already closes with "(k1)".
        QCOMPARE(lock->text(), QStringLiteral("(available via the account Main (k1))"));

        auto empty = listOf({});
        // With a count of 0 there is no row to build, so the row builder is left empty and the
        // last callback supplies the view.
        CheckBoxListView none(0, *empty, {}, [] { return new QLabel("No applications available"); });
        QVERIFY(none.findChild<QLabel *>());
        QCOMPARE(none.findChild<QLabel *>()->text(), QStringLiteral("No applications available"));
    }

    void dropdown_withoutEntriesIsDisabled_andReportsTheChosenValue()
    {
        DropdownMenuLabelVertical menu("Application", QUrl("https://docs.example/app"), "Application", true);
        QVERIFY(!menu.menu()->isEnabled());
        // Entries pair a value with its label, and the second argument picks the current one by
        // value: "k2" selects the label "Shop (k2)".
        menu.setEntries(QList<DropdownMenuLabelVertical::Entry>{{"k1", "Demo (k1)"}, {"k2", "Shop (k2)"}},
                        QVariant("k2"));
        QVERIFY(menu.menu()->isEnabled());
        QCOMPARE(menu.menu()->currentText(), QStringLiteral("Shop (k2)"));
        QVariant chosen;
        connect(&menu, &DropdownMenuLabelVertical::selected, this,
                [&chosen](const QVariant &value) { chosen = value; });
        // QComboBox sends activated for a user's choice, not for a change made in code, so the
        // test emits it by hand. The emit doesn't move the current entry, which is still k2; the
        // reported "k1" has to come from index 0.
        emit menu.menu()->activated(0);
        QCOMPARE(chosen, QVariant("k1"));
    }

    void labelledInput_infoIconOpensItsPage()
    {
        FormInputLabelInfoVertical field("Build number", QUrl("https://docs.example/#build-number"), "Build number");
        field.findChild<QToolButton *>("infoButton")->click();
        QCOMPARE(m_platform.urls->opened.last(), QUrl("https://docs.example/#build-number"));
    }

    void pickerField_isReadOnly_andItsButtonTaps()
    {
        TextFormInput field("Select a Flutter project folder");
        field.setReadOnly(true);
        field.showPickerButton();
        QCOMPARE(field.pickerButton()->text(), QStringLiteral("Select a file"));
        int taps = 0;
        connect(&field, &TextFormInput::tapped, this, [&taps] { ++taps; });
        field.pickerButton()->click();
        QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
        // One tap comes from the button and one from the click in the read-only field, since both
        // lead to the same signal.
        QCOMPARE(taps, 2);
        QVERIFY(field.lineEdit()->isReadOnly());
    }

    void expansionCard_buildsItsContentOnlyWhileOpen_andKeepsItsFlag()
    {
        // The flag lives outside the card and is shared with it, so it survives the end of the
        // inner scope, where the first card is destroyed.
        auto expanded = std::make_shared<bool>(false);
        int built = 0;
        const auto content = [&built] {
            ++built;
            return new QLabel("Advanced");
        };
        {
            ExpansionTileCard card("Advanced settings", content, expanded);
            card.show();
            QVERIFY(!card.content());
            card.findChild<QToolButton *>("expansionHeaderButton")->click();
            QVERIFY(*expanded);
            QVERIFY(card.content());
        }
        ExpansionTileCard again("Advanced settings", content, expanded); // the page kept the flag
        QVERIFY(again.content());
        again.toggle();
        // The content may go a little later than the toggle, so this polls with the event loop
        // running.
        QTRY_VERIFY(!again.content());
        // One build is from the click on the first card and one from creating the second card
        // already open. Closing builds nothing.
        QCOMPARE(built, 2);
    }

    void loadingButton_isBusyWhileItsActionRuns_andIgnoresPresses()
    {
        LoadingElevatedButton button("Submit");
        int runs = 0;
        button.setAction([&runs]() -> QCoro::Task<> {
            ++runs;
            QTimer timer;
            timer.start(50);
            co_await timer;
        });
        button.click();
        // Checked without letting events run: the button has to be busy by the time click()
        // returns, or the second press could start another run.
        QVERIFY(button.isBusy());
        button.click();
        QTRY_VERIFY(!button.isBusy());
        QCOMPARE(runs, 1);
        QCOMPARE(button.text(), QStringLiteral("Submit"));
    }

    void loadingButton_goneWhileItsActionRuns_letsTheActionFinish()
    {
        auto button = std::make_unique<LoadingElevatedButton>("Submit");
        bool finished = false;
        // A lambda's captures live in the closure, not in the coroutine's frame. The write to
        // finished after the co_await therefore needs the closure kept alive even though the
        // button it was given to is gone.
        button->setAction([&finished]() -> QCoro::Task<> {
            QTimer timer;
            timer.start(50);
            co_await timer;
            finished = true;
        });
        button->click();
        // Deletes the button while the action is still waiting on its 50 ms timer.
        button.reset();
        QTRY_VERIFY(finished);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
