#pragma once

#include <QString>

// The system's own text for a Windows error code (GetLastError(), WSAGetLastError()).
QString windowsErrorText(unsigned long error);
