/*
 * Turns a bit mask of device types into a regular expression for the proxy's row filter, and keeps
 * one process-wide filter pointer that is replaced and deleted through static methods.
 */
#include "CMyDeviceFilterModel.h"

#include <QRegularExpression>

namespace {

struct TypeLetter
{
    int bit;
    char letter;
};

constexpr TypeLetter kTypeLetters[] = {{1, 'R'}, {2, 'E'}, {4, 'D'}, {8, 'C'}};

} // namespace

CMyDeviceFilterModel* CMyDeviceFilterModel::s_pInstance = nullptr;

CMyDeviceFilterModel::CMyDeviceFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

CMyDeviceFilterModel::~CMyDeviceFilterModel() = default;

// Letters join in table order: 6 holds the bits 2 and 4 and gives "[ED]", while 16 holds none of
// the four and gives an empty string.
QString CMyDeviceFilterModel::TypePattern(int mask)
{
    QString letters;
    for (const TypeLetter& type : kTypeLetters) {
        if (mask & type.bit)
            letters += QLatin1Char(type.letter);
    }
    return letters.isEmpty() ? QString() : QLatin1Char('[') + letters + QLatin1Char(']');
}

void CMyDeviceFilterModel::SetTypeMask(int mask)
{
    const QString pattern = TypePattern(mask);
    // "[]" would be an invalid expression; with no letter chosen no row matches instead.
    setFilterRegularExpression(QRegularExpression(pattern.isEmpty() ? QStringLiteral("(?!)") : pattern));
}

CMyDeviceFilterModel* CMyDeviceFilterModel::GetInstance()
{
    return s_pInstance;
}

void CMyDeviceFilterModel::SetInstance(CMyDeviceFilterModel* model)
{
    // Handing in the model already held must not delete it, or the slot would keep a dangling
    // pointer.
    if (model != s_pInstance)
        ReleaseInstance();
    s_pInstance = model;
}

void CMyDeviceFilterModel::ReleaseInstance()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}
