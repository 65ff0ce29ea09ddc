#pragma once

#include <QFrame>

// The thin strip along the bottom of every screen but the splash: the legal
// notice in the middle, the version at the right.
class CustomBottomAppBar : public QFrame {
    Q_OBJECT
public:
    explicit CustomBottomAppBar(QWidget *parent = nullptr);
};
