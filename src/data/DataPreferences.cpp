#include "data/DataPreferences.h"

DataPreferences& dataPreferences()
{
    static DataPreferences preferences;
    return preferences;
}
