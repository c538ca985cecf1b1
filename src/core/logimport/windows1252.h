#pragma once

#include <QByteArrayView>
#include <QString>

// Text in the Windows-1252 code page, which the spreadsheets of Western Europe wrote before
// UTF-8: Latin-1 with printable characters (curly quotes, the euro sign, dashes) in 0x80-0x9F.
QString fromWindows1252(QByteArrayView bytes);
