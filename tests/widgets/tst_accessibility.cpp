// Screen readers and keyboard users: every input named by its label, a click on
// a label focusing its input, every way of toggling a control reaching its
// controller, and Tab following the screen.

#include "commons/check_box_controllers.h"
#include "commons/widgets/accessibility.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/check_box_list_view.h"
#include "commons/widgets/custom_radio.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/default_modal.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/form_label.h"
#include "commons/widgets/labelled_inputs.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "styles/theme.h"
#include "user/user_provider.h"
#include "user/view_models/multiple_choices_question_controller.h"
#include "user/views/login_view.h"
#include "user/views/multiple_choices_question.h"
#include "user/views/register_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A labelled control inside a widget made for the test.
struct Labelled {
    QWidget *host;
    QWidget *input;
};
using BuildLabelled = std::function<Labelled(const QString &label)>;

// One way a user can toggle a button.
using Toggle = std::function<void(QAbstractButton *)>;

void doAction(QAbstractButton *button, const QString &action)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(action);
}

// The names of the editable texts in the accessibility tree under `root`, top to bottom.
QStringList editableTextNames(QAccessibleInterface *root)
{
    QStringList names;
    for (int index = 0; index < root->childCount(); ++index) {
        QAccessibleInterface *child = root->child(index);
        if (!child || child->state().invisible)
            continue;
        if (child->role() == QAccessible::EditableText)
            names.append(child->text(QAccessible::Name));
        names += editableTextNames(child);
    }
    return names;
}

// The object name of the focused control (an input's line edit answers for its field), else its class.
QString focusedName()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return {};
    if (focused->objectName().isEmpty() && qobject_cast<TextFormInput *>(focused->parentWidget()))
        return focused->parentWidget()->objectName();
    return focused->objectName().isEmpty() ? QString(focused->metaObject()->className()) : focused->objectName();
}

QWidget *shownInWindow(QWidget *window, QWidget *content)
{
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(content);
    window->resize(600, 400);
    window->show();
    QApplication::setActiveWindow(window);
    return content;
}

} // namespace

Q_DECLARE_METATYPE(BuildLabelled)
Q_DECLARE_METATYPE(Toggle)

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void initTestCase()
    {
        Theme::apply(*qApp);
        installAccessibility();
    }
    void init() { m_platform = std::make_unique<FakePlatform>(); }

    void labelledControl_isNamedByItsLabel_andLabelClickFocusesIt_data()
    {
        QTest::addColumn<BuildLabelled>("build");
        QTest::newRow("text input") << BuildLabelled([](const QString &label) {
            auto *field = new FormInputLabelInfoVertical(label, QUrl("https://docs.example/"), "hint");
            return Labelled{field, field->input()->lineEdit()};
        });
        QTest::newRow("drop-down menu") << BuildLabelled([](const QString &label) {
            auto *menu = new DropdownMenuLabelVertical(label, QUrl("https://docs.example/"), "hint", true);
            menu->setEntries(QList<DropdownMenuLabelVertical::Entry>{{"k1", "Demo (k1)"}});
            return Labelled{menu, menu->menu()};
        });
        QTest::newRow("drop-down menu showing a choice") << BuildLabelled([](const QString &label) {
            auto *menu = new DropdownMenuLabelVertical(label, QUrl("https://docs.example/"), "hint", false);
            menu->setEntries(QList<DropdownMenuLabelVertical::Entry>{{"release", "Release"}}, QVariant("release"));
            return Labelled{menu, menu->menu()};
        });
        QTest::newRow("drop-down menu with a typed choice") << BuildLabelled([](const QString &label) {
            auto *menu = new DropdownMenuLabelVertical(label, QUrl("https://docs.example/"), "hint", true);
            menu->setEntries(QList<DropdownMenuLabelVertical::Entry>{{"k1", "Demo (k1)"}}, QVariant("k1"));
            return Labelled{menu, menu->menu()};
        });
        QTest::newRow("check box") << BuildLabelled([](const QString &label) {
            auto *controller = new CheckBoxController(false);
            auto *box = new CheckBox(*controller);
            auto *item = new CheckboxableListItem(label, box, std::nullopt);
            controller->setParent(item);
            return Labelled{item, box};
        });
        QTest::newRow("selector") << BuildLabelled([](const QString &label) {
            auto *controller = new MultipleChoicesQuestionController;
            auto *question = new MultipleChoicesQuestion({"Where did you hear of us?", {{1, label}}}, *controller);
            controller->setParent(question);
            return Labelled{question, question->findChild<CustomRadio *>()};
        });
    }

    void labelledControl_isNamedByItsLabel_andLabelClickFocusesIt()
    {
        QFETCH(BuildLabelled, build);
        const QString text = QStringLiteral("Team name");
        QWidget window;
        const Labelled labelled = build(text);
        shownInWindow(&window, labelled.host);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(QAccessible::queryAccessibleInterface(labelled.input)->text(QAccessible::Name), text);
        FormLabel *label = nullptr;
        for (FormLabel *candidate : window.findChildren<FormLabel *>()) {
            if (candidate->text() == text)
                label = candidate;
        }
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), labelled.input);
    }

    void toggling_goesThroughTheController_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Toggle>("toggle");
        const QList<std::pair<const char *, Toggle>> ways{
            {"mouse", [](QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }},
            {"Space", [](QAbstractButton *button) { QTest::keyClick(button, Qt::Key_Space); }},
            {"label click",
             [](QAbstractButton *button) {
                 for (FormLabel *label : button->window()->findChildren<FormLabel *>()) {
                     if (label->text() == button->accessibleName())
                         QTest::mouseClick(label, Qt::LeftButton);
                 }
             }},
            {"toggle action",
             [](QAbstractButton *button) { doAction(button, QAccessibleActionInterface::toggleAction()); }},
            {"press action",
             [](QAbstractButton *button) { doAction(button, QAccessibleActionInterface::pressAction()); }},
            {"toggle()", [](QAbstractButton *button) { button->toggle(); }},
            {"setChecked()", [](QAbstractButton *button) { button->setChecked(!button->isChecked()); }},
        };
        for (const char *control : {"check box", "locked check box", "selector"}) {
            for (const auto &[way, toggle] : ways)
                QTest::addRow("%s by %s", control, way) << QString(control) << toggle;
        }
    }

    void toggling_goesThroughTheController()
    {
        QFETCH(QString, control);
        QFETCH(Toggle, toggle);
        QWidget window;
        if (control == u"selector") {
            const Question question{"Where did you hear of us?", {{1, "A friend"}, {2, "A search"}}};
            MultipleChoicesQuestionController controller;
            shownInWindow(&window, new MultipleChoicesQuestion(question, controller));
            const auto radios = window.findChildren<CustomRadio *>();
            toggle(radios.at(1));
            QTRY_COMPARE(controller.selectedAnswer(), std::optional(question.answers.at(1)));
            QVERIFY(!radios.at(0)->isChecked() && radios.at(1)->isChecked());
            toggle(radios.at(1)); // a chosen answer stays chosen
            QTest::qWait(150);
            QCOMPARE(controller.selectedAnswer(), std::optional(question.answers.at(1)));
            QVERIFY(radios.at(1)->isChecked());
            return;
        }
        const bool locked = control == u"locked check box";
        CheckBoxController controller(false, locked, locked ? std::optional<QString>("via Main") : std::nullopt);
        auto *box = new CheckBox(controller);
        shownInWindow(&window, new CheckboxableListItem("Demo App", box, std::nullopt));
        toggle(box);
        if (locked) {
            QTest::qWait(150); // the press action clicks after a short delay
            QCOMPARE(controller.value(), std::optional(false));
        } else {
            QTRY_COMPARE(controller.value(), std::optional(true));
        }
        QCOMPARE(box->isChecked(), controller.value() == true);
    }

    void iconButtons_carryTheirTooltipAsName()
    {
        QWidget window;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(new FormFrame(true));
        layout->addWidget(new FormInputLabelInfoVertical("Build number", QUrl("https://docs.example/"), "hint"));
        layout->addWidget(new CustomPaginatedDataTable({"KEY"}));
        BaseTabView::Options options;
        options.title = "Builds";
        options.showBackButton = true;
        layout->addWidget(new BaseTabView(options));
        layout->addWidget(new DefaultModal({"No", "Yes", "text", "title"}, content));
        shownInWindow(&window, content);
        int iconButtons = 0;
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (!button->text().isEmpty())
                continue;
            ++iconButtons;
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->toolTip());
        }
        QCOMPARE(iconButtons, 6);
    }

    void signInScreens_nameEveryInputByItsLabel_tabFollowsTheScreen_andEnterSubmits_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("inputNames");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("login") << "login" << QStringList{"Email", "Password"}
                               << QStringList{"whatIsTarnixButton", "emailInput",  "passwordInput",
                                              "forgotPasswordLink", "loginButton", "signUpLink"};
        QTest::newRow("registration")
            << "registration" << QStringList{"Username", "Email", "Password", "Repeat password"}
            << QStringList{"whatIsTarnixButton",        "usernameInput",  "emailInput", "passwordInput",
                           "passwordConfirmationInput", "registerButton", "loginLink"};
    }

    void signInScreens_nameEveryInputByItsLabel_tabFollowsTheScreen_andEnterSubmits()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, inputNames);
        QFETCH(QStringList, tabOrder);
        UserProvider users;
        std::unique_ptr<QWidget> view;
        if (screen == u"login")
            view = std::make_unique<LoginView>(users);
        else
            view = std::make_unique<RegisterView>(users);
        view->resize(1200, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));

        QCOMPARE(editableTextNames(QAccessible::queryAccessibleInterface(view.get())), inputNames);

        view->findChild<QWidget *>(tabOrder.first())->setFocus(Qt::TabFocusReason);
        QStringList visited{focusedName()};
        for (qsizetype step = 1; step <= tabOrder.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(focusedName());
        }
        QCOMPARE(visited, tabOrder + QStringList{tabOrder.first()});

        auto *last = view->findChild<TextFormInput *>(tabOrder.at(inputNames.size()));
        QTest::keyClick(last->lineEdit(), Qt::Key_Return);
        auto *first = view->findChild<TextFormInput *>(tabOrder.at(1));
        QTRY_VERIFY(first->lineEdit()->property("error").toBool());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
