#pragma once
#include <QString>
#include <QStringView>

// A text that is a JSON object or array, as Qt's parser reads it.
bool isJsonDocument(QStringView text);

// The same JSON laid out one member a line, indented by its depth. Only the
// blanks between tokens change: the members keep their order, numbers and
// strings their characters (Qt's own writer sorts keys and rewrites numbers).
QString indentedJson(QStringView json);
