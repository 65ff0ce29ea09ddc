#pragma once

#include "commons/widgets/labelled_inputs.h"

#include <QUrl>

class QLabel;
class QVBoxLayout;
class TextFormInput;

// The column of a section page's form, at most 700 pixels wide.
class FormColumn : public QWidget {
    Q_OBJECT
public:
    explicit FormColumn(QWidget *parent = nullptr);

    // A labelled input, named by its label, with its documentation page.
    TextFormInput *addInput(const QString &label, const QString &hint, const QString &infoPath, const char *objectName);
    void addWidget(QWidget *widget);
    // The two red lines under a form, for texts that belong to no field. They
    // show the service's texts, so as plain text.
    QLabel *addErrorLine(const char *objectName);

private:
    QVBoxLayout *m_layout;
};
