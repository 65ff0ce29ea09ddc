#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class BuildResults;
class QProgressBar;
class QPushButton;

// The panel of a stopped configuration build: download the code, download the
// patch, apply the patch. Without a project folder the downloads ask where to go.
class CodePatchPanel : public QWidget {
    Q_OBJECT
public:
    CodePatchPanel(BuildResults &results, QString buildKey, std::optional<QString> projectFolder,
                   QWidget *parent = nullptr);

private:
    void render();

    BuildResults &m_results;
    QString m_buildKey;
    std::optional<QString> m_projectFolder;
    QPushButton *m_codeButton;
    QProgressBar *m_codeProgress;
    QPushButton *m_patchButton;
    QProgressBar *m_patchProgress;
    QPushButton *m_applyButton;
};
