#pragma once

class QAccessibleInterface;
class QObject;

// Makes the interface through which screen readers see one object.
using AccessibleInterfaceMaker = QAccessibleInterface *(*)(QObject *object);

// Installs, once, the client's own accessibility interfaces where Qt's tell a
// screen reader too little: a drop-down is named by its label and gives its
// current text as its value (Qt's names a box by its current text), and a QR
// code is a graphic described by the text it encodes. Called at start-up, before
// the first window shows: an interface once made is kept for its object.
void installAccessibility();

// Objects of class `className`, and of classes derived from it, are seen through
// what `make` returns: for the painted widgets of the features.
void addAccessibleInterface(const char *className, AccessibleInterfaceMaker make);
