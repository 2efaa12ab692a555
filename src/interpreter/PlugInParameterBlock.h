/*
 * The parameter block of compiled plug-in functions.
 *
 * A plug-in library (".so") exports C functions named one per line in the
 * list file beside it (the library's name with ".so" replaced by
 * ".functionList"). Each has the type VespolarPlugInFunction: it receives the
 * block of its arguments and returns 0 for success, -1 when the number of
 * arguments is wrong, -2 when there are too few, -3 when an argument has the
 * wrong kind, or any other value as an error number of its own. After the
 * call every argument is written back into the program's variable, also after
 * an error.
 *
 * Memory: every text and element buffer that the plug-in finds in the block
 * belongs to the interpreter. A plug-in may change elements and texts in
 * place. To hand back a different buffer (a longer text, a resized array) it
 * stores the address of a buffer allocated with malloc, together with the new
 * length or count; the interpreter then copies from it and releases it, and
 * its own buffer, with free. A plug-in never frees a buffer it was given. A
 * null address or a negative length or count reads as empty.
 */
#ifndef VESPOLAR_PLUGIN_PARAMETER_BLOCK_H
#define VESPOLAR_PLUGIN_PARAMETER_BLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* At most this many arguments are passed; later ones are left out. */
#define VESPOLAR_PLUGIN_MAX_PARAMETERS 100

/* The kind of a record. Series, scaled 16-bit and boolean arrays have codes
   of their own here, unlike the interpreter's value kinds. */
enum VespolarPlugInKind {
    kVespolarPlugInInteger = 0, /* integer */
    kVespolarPlugInReal = 1, /* real */
    kVespolarPlugInBoolean = 2, /* boolean */
    kVespolarPlugInString = 3, /* string */
    kVespolarPlugInShortArray = 4, /* 16-bit integer array */
    kVespolarPlugInIntArray = 5, /* 32-bit integer array */
    kVespolarPlugInFloatArray = 6, /* float array */
    kVespolarPlugInDoubleArray = 7, /* double array */
    kVespolarPlugInSeries = 8, /* series array */
    kVespolarPlugInScaledShortArray = 9, /* scaled 16-bit array */
    kVespolarPlugInBoolArray = 10, /* boolean array, one byte (0 or 1) per element */
    kVespolarPlugInStringArray = 11 /* string array */
};

/* One text of a string array. */
typedef struct VespolarPlugInText {
    int32_t length; /* characters, without the terminating zero */
    char *text; /* zero-terminated, 8-bit (Latin-1) */
} VespolarPlugInText;

/* One argument: its kind and the payload of that kind. */
typedef struct VespolarPlugInParameter {
    int32_t kind; /* a VespolarPlugInKind */
    int32_t reserved; /* 0 */
    union {
        int32_t integer; /* kind 0 */
        double real; /* kind 1 */
        int32_t boolean; /* kind 2: 0 or 1 */
        struct {
            int32_t length; /* characters, without the terminating zero */
            char *text; /* zero-terminated, 8-bit (Latin-1) */
        } string; /* kind 3 */
        struct {
            int32_t count; /* elements */
            void *elements; /* int16_t, int32_t, float, double or 1-byte booleans */
        } array; /* kinds 4 to 7 and 10 */
        struct {
            int32_t count; /* elements */
            double first; /* element 0 */
            double increment; /* element i is first + i * increment */
        } series; /* kind 8 */
        struct {
            int32_t count; /* elements */
            double scale; /* element i is samples[i] * scale + offset */
            double offset;
            int16_t *samples;
        } scaled; /* kind 9 */
        struct {
            int32_t count; /* texts */
            VespolarPlugInText *texts;
        } strings; /* kind 11 */
    } payload;
} VespolarPlugInParameter;

typedef struct VespolarPlugInParameterBlock {
    int32_t count; /* records in use, at most VESPOLAR_PLUGIN_MAX_PARAMETERS */
    VespolarPlugInParameter parameters[VESPOLAR_PLUGIN_MAX_PARAMETERS];
} VespolarPlugInParameterBlock;

/* The entry point of a compiled plug-in function. */
typedef int32_t (*VespolarPlugInFunction)(VespolarPlugInParameterBlock *block);

#ifdef __cplusplus
}
#endif

#endif
