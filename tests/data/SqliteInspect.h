#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// The first column of every row a statement returns from a database file, read through a
// connection of the test's own, so the store under test is looked at from outside.
inline QStringList SqliteColumn(const QString& dbPath, const QString& sql)
{
    const QString connection = QStringLiteral("inspect");
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery query(sql, db);
            while (query.next())
                values << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return values;
}
