#pragma once
// Byte and character buffers of the model, and hexadecimal byte strings. A class without data:
// callers use a temporary one. Buffers are allocated with array new and freed with DeleteByte.

#include <QString>

class CMem {
public:
    // Each answers false, leaving *out unchanged, for a negative size or when memory is exhausted.
    bool NewByte(unsigned char** out, int size);
    bool NewChar(char** out, int size);
    bool NewSetByte(const char* hex, unsigned char** out, int size);
    bool NewSetChar(const char* text, char** out, int size);
    bool NewBytePtr(unsigned char*** out, int count);

    // Byte i from characters 2i and 2i+1 of `hex` ("0A1B2C" -> 0A 1B 2C); a pair that does not
    // begin with a hexadecimal digit gives 0. Nothing past the string's NUL is read: bytes the
    // string has no digits for become 0.
    void SetByte(const char* hex, unsigned char* out, int count);
    // Copies at most size - 1 characters and always terminates.
    void SetChar(const char* text, char* out, int size);

    void DeleteByte(unsigned char* buffer);
    void DeleteChar(char* buffer);

    // The value of a hexadecimal digit in either case; -1 for any other character.
    static int HexDigit(char c);

    // Two upper-case hexadecimal digits per byte; with `spaced`, each pair is followed by a blank.
    QString GetByteToStr(const unsigned char* data, int count, bool spaced);
};
