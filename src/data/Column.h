#pragma once

// One data column of a graph document: a numeric array with a title, units and a cached
// minimum, maximum and smallest positive value.

#include "data/SIUnits.h"

#include <QString>

class Variable;

class Column {
public:
    Column();
    explicit Column(Variable* data);                                 // takes ownership
    Column(const QString& title, const SIUnits& units, Variable* data); // converts to base units
    virtual ~Column();
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    // Marks the cached range stale after the values changed in place.
    virtual void dataWasModified();
    // Multiplies the values and the cached range by f.
    virtual void multiplyBy(double f);

    void setTitle(const QString& text) { title = text; }
    const QString& getTitle() const { return title; }
    const SIUnits& getUnits() const { return units; }
    // Title followed by " (units)", or the title alone when there are no units.
    QString fullTitle() const;
    void setUnits(const SIUnits& newUnits);
    // Cuts a trailing units part off text; the rest becomes the title.
    void setTitleAndUnits(const QString& text);
    void updateTitle(const QString& text);
    void updateTitleAndUnits(const QString& text, const SIUnits& newUnits);
    void convertToAbsoluteUnits();

    // Stores a known range; a range of two equal bounds (or 0 ... 0) only marks it stale.
    void setMinMax(double min, double max, double minPositive);
    bool calculateMinMax();
    // Recompute when stale; false (outputs untouched) when there is nothing to measure.
    bool getMinMax(double& min, double& max);
    bool getMinPositive(double& value);

    bool isAnXAxisColumn() const { return xFlag; }
    void plus(double v);

    Variable* dataArray = nullptr; // owned; any numeric array kind; may be null
    int index = 0;                 // position in the document's column list

protected:
    // Copies every field of source, sharing its array; only an XColumn taking a column over
    // uses it, and it clears the source's pointer.
    explicit Column(Column* source);

    QString title;                // without units
    SIUnits units;
    bool xFlag = false;           // true for an XColumn
    bool rangeStale = true;       // the three values below must be recomputed
    double minimum = 0.0;
    double maximum = 0.0;
    double minimumPositive = 0.0; // 0 or less: recomputed on the next request
};
