#include "graph-commands/GraphDocumentAnalyzer.h"

GraphDocumentAnalyzer::GraphDocumentAnalyzer(unsigned int type)
    : GraphDocumentImport(type)
{
}
