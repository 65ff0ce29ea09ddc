// Text from the service or the user's files is shown as written, never read as markup.

#include "commons/check_box_controllers.h"
#include "commons/platform/qt_toast_presenter.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/check_box_list_view.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/labelled_inputs.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "styles/theme.h"
#include "user/view_models/multiple_choices_question_controller.h"
#include "user/views/multiple_choices_question.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Puts `text` on screen inside `window` the way one control does.
using Show = std::function<void(QWidget *window, const QString &text)>;

// Adding to the layout makes the window the parent and so the owner of the content. The window
// needs its layout before this is called. The result is a plain QWidget pointer, so a caller that
// needs the real type casts it back.
QWidget *inWindow(QWidget *window, QWidget *content)
{
    window->layout()->addWidget(content);
    return content;
}

} // namespace

// Lets a std::function travel through a test data column. The macro specialises a Qt template and
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Show)

class TestPlainText : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    // Qt Test calls this first and then runs outsideText_isShownAsWritten() once for each row. To
    // cover another control, add a row that puts the text into a window.
    void outsideText_isShownAsWritten_data()
    {
        QTest::addColumn<Show>("show");
        // The lambda is wrapped in Show by hand because the type streamed into a row has to match
        // the type of its column.
        QTest::newRow("field error") << Show([](QWidget *window, const QString &text) {
            static_cast<TextFormInput *>(inWindow(window, new TextFormInput("Username")))->setMessages({}, text);
        });
        QTest::newRow("form error line") << Show([](QWidget *window, const QString &text) {
            auto *line = formErrorLine();
            inWindow(window, line);
            showFormError(line, text);
        });
        QTest::newRow("drop-down note and error") << Show([](QWidget *window, const QString &text) {
            auto *menu = new DropdownMenuLabelVertical("Application", {}, "hint", false);
            inWindow(window, menu);
            menu->setNote(text);
            menu->setErrorText(text);
        });
        QTest::newRow("check box row") << Show([](QWidget *window, const QString &text) {
            // The box takes the controller by reference, so the window is made its parent to keep
            // it alive and delete it later. The text is used three times in this row: as lock
            // reason, as label and as error.
            auto *controller = new CheckBoxController(true, true, text, window);
            inWindow(window, new CheckboxableListItem(text, new CheckBox(*controller), text));
        });
        QTest::newRow("question and answer") << Show([](QWidget *window, const QString &text) {
            auto *controller = new MultipleChoicesQuestionController(window);
            inWindow(window, new MultipleChoicesQuestion({text, {{1, text}}}, *controller));
        });
        QTest::newRow("toasts") << Show([](QWidget *window, const QString &text) {
            // The presenter is destroyed when the lambda returns, before the labels are read, so
            // the toasts have to live on in the window.
            QtToastPresenter toasts(window);
            toasts.show({Toast::Kind::success, text, text, Toast::defaultDuration});
            toasts.show({Toast::Kind::error, {}, text, Toast::errorDuration});
            toasts.show({Toast::Kind::plain, {}, text, Toast::defaultDuration});
        });
        QTest::newRow("dialog") << Show([](QWidget *window, const QString &text) {
            new DefaultModal({"No", "Yes", text, text}, window);
        });
        QTest::newRow("table cell") << Show([](QWidget *window, const QString &text) {
            // The text is both the heading and the single cell, so the two ways of drawing it are
            // covered together.
            auto *table = new CustomDataTable({text});
            inWindow(window, table);
            table->setItems(1, rowsOf<QString>({text}, [](Updater<QString> &row) {
                                return QList<QWidget *>{plainLabel(row.record())};
                            }));
        });
        QTest::newRow("section page") << Show([](QWidget *window, const QString &text) {
            BaseTabView::Options options;
            options.title = text;
            options.subtitle = text;
            inWindow(window, new BaseTabView(options));
        });
    }

    void outsideText_isShownAsWritten()
    {
        QFETCH(Show, show);
        // Read as rich text, this would draw a bold "robin" and lose its tags.
        const QString markup = QStringLiteral("<b>robin</b> <img src=x>");
        QWidget window;
        // A layout built with a parent installs itself there, which is what inWindow() relies on.
        new QVBoxLayout(&window);
        window.resize(900, 600);
        show(&window, markup);
        window.show();

        QList<QLabel *> showing;
        for (QLabel *label : window.findChildren<QLabel *>()) {
            // Looks for a part and not the whole, since a control may add to the text, as the
            // check box row does with parentheses around a lock reason.
            if (label->text().contains(markup))
                showing.append(label);
        }
        // Without this check a control that showed the text nowhere would pass, because the loop
        // below would have nothing to test.
        QVERIFY(!showing.isEmpty());
        // A screen reader reads what the label draws: markup would be gone from it.
        for (QLabel *label : std::as_const(showing))
            QVERIFY2(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name).contains(markup),
                     qPrintable(label->text()));
    }
};

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
