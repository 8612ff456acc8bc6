#pragma once

#include <QSortFilterProxyModel>

// A proxy over a list of devices that lets through the rows whose first column holds one of the
// chosen type letters (R, E, D, C) anywhere in its display text, case-sensitively. Sorting is the
// base class's. GUI thread, like the views it feeds.
class CMyDeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CMyDeviceFilterModel(QObject* parent = nullptr);
    ~CMyDeviceFilterModel() override;

    // Bits 1 R, 2 E, 4 D, 8 C; other bits are ignored. A mask without any of them lets no row
    // through.
    void SetTypeMask(int mask);
    // The character class the mask gives, "[RD]" for 5; empty for no letter.
    static QString TypePattern(int mask);

    // The process-wide filter slot, empty at start: GetInstance never creates one, SetInstance
    // hands one in (the slot owns it, deleting any it held), ReleaseInstance deletes it and
    // empties the slot. Pages are handed filters of their own. GUI thread.
    static CMyDeviceFilterModel* GetInstance();
    static void SetInstance(CMyDeviceFilterModel* model);
    static void ReleaseInstance();

private:
    static CMyDeviceFilterModel* s_pInstance;
};
