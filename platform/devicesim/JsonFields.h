#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

// Reading keys of the simulator's configuration. Each leaves `value` untouched when the key is
// absent, and answers false with a reason naming the key when its value is of the wrong kind.
namespace JsonFields {

bool ReadInt(const QJsonObject& object, const char* key, int minimum, int maximum, int* value, QString* error);
bool ReadText(const QJsonObject& object, const char* key, QString* value, QString* error);
bool ReadBool(const QJsonObject& object, const char* key, bool* value, QString* error);
// An even picture size such as "704x576".
bool ReadSize(const QJsonObject& object, const char* key, QSize* value, QString* error);
// A loopback address such as "127.0.0.1".
bool ReadLoopbackAddress(const QJsonObject& object, const char* key, QString* value, QString* error);

} // namespace JsonFields
