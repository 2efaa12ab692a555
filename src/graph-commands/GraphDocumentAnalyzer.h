#pragma once

// The document class of graph windows: the file-reading and file-writing document, to which
// the graph commands add the moves of data between program arrays and columns.

#include "graph-import/GraphDocumentImport.h"

class GraphDocumentAnalyzer : public GraphDocumentImport
{
    Q_OBJECT

public:
    explicit GraphDocumentAnalyzer(unsigned int type);
};
