#pragma once

// Text helpers for length-prefixed byte strings, padding and quotes.

class QByteArray;
class QString;

// Length-prefixed (length byte, then the bytes) to zero-terminated, in place.
void P2CString(unsigned char* s);
// Zero-terminated to length-prefixed, in place; the length byte says at most 254.
void C2PString(char* s);

// Removes leading and trailing white space in place.
void removePadding(QString& s);
// Removes everything up to and including the first quote character, then everything from
// the last remaining quote character on.
void removeQuotes(QByteArray& s);
