/*
 * Assembles inputs with a label line above them, either a text field or a drop-down menu. Both
 * widgets create their input first and then pass it to labelInfoLine(), which ties the label, the
 * info icon and the Tab order to it. The menu is filled through setEntries(), and a user's choice
 * comes back as the entry's value in the selected signal.
 */
#include "commons/widgets/labelled_inputs.h"

#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/text_form_input.h"
#include "styles/colors.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// `input` must exist and share a window with `parent`, since the Tab order can link just widgets
// of one window.
QWidget *labelInfoLine(const QString &label, const QUrl &infoUrl, QWidget *input, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *text = formLabel(label, input);
    QToolButton *info = iconButton("info", Colors::icon, 20, QObject::tr("More about %1").arg(label), line);
    info->setObjectName("infoButton");
    QObject::connect(info, &QToolButton::clicked, line, [infoUrl] { launchUrl(infoUrl); });
    // The line sits above its input, so Tab reaches the icon first.
    QWidget::setTabOrder(info, input);
    layout->addWidget(text);
    layout->addWidget(info);
    layout->addStretch(1);
    return line;
}

FormInputLabelInfoVertical::FormInputLabelInfoVertical(const QString &label, const QUrl &infoUrl,
                                                       const QString &hintText, QWidget *parent)
    : QWidget(parent)
    , m_input(new TextFormInput(hintText, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The label is tied to the inner line edit, which is the part that takes the typing, not to
    // the widget around it.
    layout->addWidget(labelInfoLine(label, infoUrl, m_input->lineEdit(), this));
    layout->addWidget(m_input);
}

DropdownMenuLabelVertical::DropdownMenuLabelVertical(const QString &label, const QUrl &infoUrl, const QString &hintText,
                                                     bool enableFilter, QWidget *parent)
    : QWidget(parent)
    , m_menu(new QComboBox(this))
    , m_note(plainLabel({}, this))
    , m_error(plainLabel({}, this))
{
    // Must come first: a combo box has no line edit and no completer until it is editable.
    m_menu->setEditable(enableFilter);
    if (enableFilter) {
        m_menu->lineEdit()->setPlaceholderText(hintText);
        // Pressing Enter on a typed text does not add it as a new entry.
        m_menu->setInsertPolicy(QComboBox::NoInsert);
        // Matches anywhere in an entry, so "bun" finds "Ubuntu"; the default would match just the
        // beginning.
        m_menu->completer()->setFilterMode(Qt::MatchContains);
        m_menu->completer()->setCompletionMode(QCompleter::PopupCompletion);
    } else {
        m_menu->setPlaceholderText(hintText);
    }
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(Colors::css(Colors::accent)));
    m_note->hide();
    m_error->setProperty("textStyle", "inputError");
    m_error->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(labelInfoLine(label, infoUrl, m_menu, this));
    layout->addWidget(m_note);
    layout->addWidget(m_menu);
    layout->addWidget(m_error);
    // activated comes from the user's choice and not from setCurrentIndex(), so setEntries() does
    // not emit selected.
    connect(m_menu, &QComboBox::activated, this, [this](int index) { emit selected(m_menu->itemData(index)); });
    // Starts disabled and without a selection until entries arrive.
    setEntries(std::nullopt);
}

void DropdownMenuLabelVertical::setEntries(const std::optional<QList<Entry>> &entries,
                                           const std::optional<QVariant> &initialSelection)
{
    m_menu->clear();
    for (const Entry &entry : entries.value_or(QList<Entry>()))
        m_menu->addItem(entry.text, entry.value);
    // An empty list disables the menu just as none does.
    m_menu->setEnabled(entries.has_value() && !entries->isEmpty());
    // Set explicitly because adding to an empty combo box may select the first entry. findData()
    // gives -1 for an unknown value, which also means no selection.
    m_menu->setCurrentIndex(initialSelection ? m_menu->findData(*initialSelection) : -1);
}

void DropdownMenuLabelVertical::setNote(const std::optional<QString> &note)
{
    m_note->setText(note.value_or(QString()));
    // An empty note that is present still shows its line; none hides it.
    m_note->setVisible(note.has_value());
}

void DropdownMenuLabelVertical::setErrorText(const std::optional<QString> &error)
{
    // None clears the text and hides the line, so an old error does not linger.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_menu->setProperty("error", error.has_value());
}
