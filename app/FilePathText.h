#pragma once

#include <QString>

// A path made relative to the program folder's parent: ".." followed by the path with every
// occurrence of that parent's absolute path removed (case-sensitive).
QString ToParentRelativePath(const QString& path);
// Splits after the last "/": the folder keeps the "/", the name is the rest. Without "/" the
// folder is empty and the name is the whole path.
void SplitFilePath(const QString& path, QString& folder, QString& name);
