#include "commons/widgets/form_column.h"

#include "commons/platform/url_launcher.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/text_form_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int columnWidth = 700;
}

FormColumn::FormColumn(QWidget *parent)
    : QWidget(parent)
{
    // The fields lie in a row that narrows them, rather than under a maximum width
    // of this widget: a layout measures wrapped texts for the width it offers, which
    // a maximum width does not narrow, so a wider offer measured them on fewer lines
    // than they take and the column was squeezed into too little height, inputs
    // first.
    auto *fields = new QWidget(this);
    fields->setMaximumWidth(columnWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(fields, 1);
    row->addStretch(0);
    m_layout = new QVBoxLayout(fields);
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
