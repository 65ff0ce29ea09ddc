#include "commons/widgets/form_column.h"

#include "commons/platform/url_launcher.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/text_form_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int columnWidth = 700;
}

FormColumn::FormColumn(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setMaximumWidth(columnWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
}

TextFormInput *FormColumn::addInput(const QString &label, const QString &hint, const QString &infoPath,
                                    const char *objectName)
{
    auto *field = new FormInputLabelInfoVertical(label, documentationUrl(infoPath), hint, this);
    TextFormInput *input = field->input();
    input->setObjectName(objectName);
    input->lineEdit()->setAccessibleName(label);
    m_layout->addWidget(field);
    return input;
}

void FormColumn::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

QLabel *FormColumn::addErrorLine(const char *objectName)
{
    QLabel *line = formErrorLine();
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    m_layout->addWidget(line);
    return line;
}
