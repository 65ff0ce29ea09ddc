/*
 * Draws a titled, bordered box whose rows pair a name with a value. Both addRow methods end in the
 * same grid: the text one wraps its string in an ElidedValue, which cuts the shown text to the
 * width it is given and keeps the full string in the tooltip.
 */
#include "builds/views/info_box.h"

#include "commons/widgets/plain_label.h"
#include "styles/colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A label that keeps one line and shows an ellipsis where the box is too narrow.
class ElidedValue : public QLabel {
public:
    explicit ElidedValue(const QString &text)
        : m_text(text)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setToolTip(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Small, so that the box's width decides and the text is cut to it.
    QSize sizeHint() const override { return {40, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Cut from m_text, not from text(), which may be cut already: a box made wider again could
        // not show more. The fixed hint width keeps the new text from changing the layout's width.
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_text;
};

} // namespace

InfoBox::InfoBox(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_rows(new QGridLayout)
{
    setObjectName("infoBox");
    // The selector limits the border to the box; labels are frames too and would otherwise get it.
    setStyleSheet(QStringLiteral("#infoBox { border: 1px solid %1; border-radius: 10px; }")
                      .arg(Colors::css(Colors::inputBorder)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    QLabel *heading = plainLabel(title, this);
    heading->setProperty("textStyle", "displayMedium");
    layout->addWidget(heading);
    m_rows->setColumnStretch(1, 1);
    m_rows->setHorizontalSpacing(8);
    layout->addLayout(m_rows);
}

void InfoBox::addRow(const QString &label, const QString &value)
{
    addRow(label, new ElidedValue(value));
}

void InfoBox::addRow(const QString &label, QWidget *value)
{
    // An empty QGridLayout already counts one row, so the first pair goes to row 1 and row 0 stays
    // empty.
    const int row = m_rows->rowCount();
    QLabel *name = plainLabel(label, this);
    name->setProperty("textStyle", "titleMedium");
    m_rows->addWidget(name, row, 0);
    m_rows->addWidget(value, row, 1);
}
