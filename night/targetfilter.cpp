#include "targetfilter.h"

double fillPercent(const TargetRow &row)
{
    return row.fillOfFrame * 100.0;
}

bool TargetFilter::accepts(const TargetRow &row) const
{
    if (!row.target)
        return false;
    const CatalogueTarget &t = *row.target;
    if (!type.isEmpty() && t.type != type)
        return false;
    if (magnitudeLimited && (t.magnitude >= 99.0 || t.magnitude > faintestMagnitude))
        return false;
    // An object of unknown size fills nothing that can be judged: only a
    // range starting at 0 lets it through.
    const double fill = fillPercent(row);
    if (fill < fillFromPercent - 1e-9 || fill > fillToPercent + 1e-9)
        return false;
    return row.events.hoursAboveMinimumInDarkness >= fewestHours;
}
