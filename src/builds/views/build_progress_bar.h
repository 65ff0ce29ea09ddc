#pragma once

#include "builds/build.h"

#include <QScrollArea>

// The steps of a build just started, the current one highlighted.
class BuildProgressBar : public QScrollArea {
    Q_OBJECT
public:
    explicit BuildProgressBar(QWidget *parent = nullptr);

    void follow(const Build &build);
};
