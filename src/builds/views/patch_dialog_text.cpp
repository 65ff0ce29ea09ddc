#include "builds/views/patch_dialog_text.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int maxHeight = 360;

} // namespace

QWidget *patchDialogText(const QString &text)
{
    auto *view = new QPlainTextEdit;
    view->setObjectName(QStringLiteral("patchDialogText"));
    view->setAccessibleName(text.section(u'\n', 0, 0));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // git aligns its statistics in columns.
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    // As tall as the text, up to a bound, with room for the sideways scroll bar of long names.
    const int lines = int(text.count(u'\n')) + 1;
    const int height = lines * view->fontMetrics().lineSpacing() + 2 * int(view->document()->documentMargin())
                       + 2 * view->frameWidth() + view->horizontalScrollBar()->sizeHint().height();
    view->setFixedHeight(std::min(height, maxHeight));
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; background: transparent; border: none; }"));
    return view;
}
