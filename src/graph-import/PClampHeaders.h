#pragma once
// Data files of the acquisition programs before ABF (Fetchex, Clampex): recognition by the
// plausibility of their first parameters, and conversion of their parameter blocks into the
// ABF 1.x header record.

#include <QtGlobal>

class QFile;
struct ABFFileHeader1;

// The parameter array: parameter k (from 1) at index k - 1.
constexpr int OLDH_PARAMETERCOUNT = 260;
constexpr int OLDH_FILEPARAMETERS = 80;

// True for an ABF file (kind 1, version from its header) or a plausible older file (kind 2
// Fetchex, 3 Clampex, version = parameter 9); msBinary tells that floats are in Microsoft
// binary form.
bool OLDH_GetFileVersion(QFile &file, unsigned *kind, float *version, bool *msBinary);

// Reads an older file's parameter block and converts it into the record, then runs the
// upgrades. False with the error number set on failure; the record is then partly filled.
bool OLDH_ReadOldHeader(QFile &file, unsigned kind, int msBinary, ABFFileHeader1 *header,
                        long fileSize, int *error);

// Microsoft Binary Format single to IEEE single, on the 32-bit word read little-endian.
void convertMSBtoIeee(const float *src, float *dst);

// Parameters of files before Fetchex 5.1 or Clampex 5.0 in their later meaning. The Fetchex
// form is false when the samples per episode are not a non-zero multiple of 512.
bool FetchexToV5_3(float *parameters);
void ClampexToV5_2(float *parameters);
