#pragma once
// The data grid's footer aggregates: the sum list producer of the grid,
// filled by the columns' footers.

#include "controls/DBSumLst.h"
#include "grid/DBGridLx.h"

class TDBGridLxSumList : public TDBSumListProducer {
public:
    explicit TDBGridLxSumList(TComponent* AOwner);
    void RecalcAll() override;
    void SetDataSetEvents() override;
    void RestoreDataSetEvents() override;
private:
    bool FDesignHooked = false;
};
