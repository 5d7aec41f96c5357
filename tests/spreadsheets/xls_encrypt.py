#!/usr/bin/env python3
"""Encrypts a bare workbook stream the way Excel does, for the reader tests. The reader decrypts
with code of its own; this is written independently of it, from the published description of the
formats, and its RC4 output is checked by python3-msoffcrypto-tool in the tests.

  xls_encrypt.py METHOD PASSWORD OUTPUT   < plain workbook stream

METHOD is xor (Excel 5.0/95 or 97-2003, as the BOF says), rc4 (the Office 97/2000 kind),
cryptoapi40 or cryptoapi128 (RC4 with CryptoAPI key sizes of 40 and 128 bits). A FILEPASS
record goes right after the first BOF, every BOUNDSHEET offset moves along with the records
behind it, and every record after FILEPASS is encrypted but those Excel keeps in the clear.
"""
import hashlib
import struct
import sys

BOF_TYPES = (0x0009, 0x0209, 0x0409, 0x0809)
FILEPASS = 0x002F
BOUNDSHEET = 0x0085
# BOF, FILEPASS, INTERFACEHDR, USREXCL, FILELOCK, RRDINFO, RRDHEAD
IN_THE_CLEAR = set(BOF_TYPES) | {FILEPASS, 0x00E1, 0x0194, 0x0195, 0x0196, 0x0138}

# Fixed, so that the files come out the same at every run.
SALT = bytes(range(0x30, 0x40))
VERIFIER = bytes(range(0xA0, 0xB0))


def records(stream):
    position = 0
    while position + 4 <= len(stream):
        kind, size = struct.unpack_from('<HH', stream, position)
        yield kind, stream[position + 4:position + 4 + size]
        position += 4 + size


def record(kind, payload):
    return struct.pack('<HH', kind, len(payload)) + payload


def rotate_left(byte, bits):
    return ((byte << bits) | (byte >> (8 - bits))) & 0xFF


# XOR obfuscation, method 1.
INITIAL_CODE = [0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3]
XOR_MATRIX = [
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7,
    0x9DCF, 0x2BBF, 0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4,
    0x1BA8, 0x3750, 0x6EA0, 0xDD40, 0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45,
    0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A, 0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC,
    0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0, 0xB861, 0x60E3, 0xC1C6, 0x93AD,
    0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10, 0xAA51, 0x4483,
    0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373,
    0x06E6, 0x0DCC, 0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4]
PAD = [0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00]


def xor_key(password):
    key = INITIAL_CODE[len(password) - 1]
    element = len(XOR_MATRIX) - 1
    for character in reversed(password):
        for _ in range(7):
            if character & 0x40:
                key ^= XOR_MATRIX[element]
            character = (character << 1) & 0xFF
            element -= 1
    return key


def xor_verifier(password):
    verifier = 0
    for byte in reversed(bytes([len(password)]) + password):
        verifier = ((((verifier >> 14) & 1) | ((verifier << 1) & 0x7FFF)) ^ byte)
    return verifier ^ 0xCE4B


def xor_array(password):
    key = xor_key(password)
    array = list(password) + PAD[:16 - len(password)]
    # Each byte combined with the key's low or high byte, then rotated right by one bit.
    return [rotate_left(value ^ (key >> (8 * (index % 2)) & 0xFF), 7) for index, value in enumerate(array)]


class Xor:
    def __init__(self, password, biff8):
        password = password.encode('latin-1')[:15]
        self.array = xor_array(password)
        fields = struct.pack('<HH', xor_key(password), xor_verifier(password))
        self.filepass = (struct.pack('<H', 0) if biff8 else b'') + fields

    def encrypt(self, data, offset, record_size):
        return bytes(self.array[(offset + record_size + i) % 16] ^ rotate_left(byte, 5)
                     for i, byte in enumerate(data))


def rc4_keystream(key, length):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    i = j = 0
    out = bytearray()
    for _ in range(length):
        i = (i + 1) & 0xFF
        j = (j + state[i]) & 0xFF
        state[i], state[j] = state[j], state[i]
        out.append(state[(state[i] + state[j]) & 0xFF])
    return bytes(out)


class BlockRc4:
    """RC4 with a key of its own for every 1024-byte block of the stream."""

    def __init__(self, password):
        self.password = password.encode('utf-16-le')
        self.blocks = {}

    def keystream(self, block):
        if block not in self.blocks:
            self.blocks[block] = rc4_keystream(self.block_key(block), 1024)
        return self.blocks[block]

    def encrypt(self, data, offset, record_size):
        return bytes(byte ^ self.keystream((offset + i) // 1024)[(offset + i) % 1024]
                     for i, byte in enumerate(data))

    def encrypted_verifier(self, digest):
        plain = VERIFIER + digest(VERIFIER).digest()
        return bytes(a ^ b for a, b in zip(plain, rc4_keystream(self.block_key(0), len(plain))))


class StandardRc4(BlockRc4):
    def __init__(self, password):
        super().__init__(password)
        first = hashlib.md5(self.password).digest()[:5]
        self.truncated = hashlib.md5((first + SALT) * 16).digest()[:5]
        self.filepass = struct.pack('<HHH', 1, 1, 1) + SALT + self.encrypted_verifier(hashlib.md5)

    def block_key(self, block):
        return hashlib.md5(self.truncated + struct.pack('<I', block)).digest()


class CryptoApiRc4(BlockRc4):
    def __init__(self, password, key_bits):
        super().__init__(password)
        self.key_bits = key_bits
        self.hash = hashlib.sha1(SALT + self.password).digest()
        provider = 'Microsoft Enhanced Cryptographic Provider v1.0\0'.encode('utf-16-le')
        header = struct.pack('<IIIIIIII', 0x04, 0, 0x6801, 0x8004, key_bits, 1, 0, 0) + provider
        verifier = self.encrypted_verifier(hashlib.sha1)
        self.filepass = (struct.pack('<HHHII', 1, 4, 2, 0x04, len(header)) + header
                         + struct.pack('<I', 16) + SALT + verifier[:16] + struct.pack('<I', 20) + verifier[16:])

    def block_key(self, block):
        key = hashlib.sha1(self.hash + struct.pack('<I', block)).digest()[:self.key_bits // 8]
        return key + bytes(11) if self.key_bits == 40 else key


def encrypt(stream, cipher):
    filepass = record(FILEPASS, cipher.filepass)
    first = stream[:4 + struct.unpack_from('<H', stream, 2)[0]]
    rest = []
    for kind, payload in records(stream[len(first):]):
        if kind == BOUNDSHEET:
            offset = struct.unpack_from('<I', payload)[0] + len(filepass)
            payload = struct.pack('<I', offset) + payload[4:]
        rest.append((kind, payload))
    out = bytearray(first + filepass)
    for kind, payload in rest:
        offset = len(out) + 4
        if kind not in IN_THE_CLEAR:
            clear = 4 if kind == BOUNDSHEET else 0
            payload = payload[:clear] + cipher.encrypt(payload[clear:], offset + clear, len(payload))
        out += record(kind, payload)
    return bytes(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    method, password, output = sys.argv[1:]
    stream = sys.stdin.buffer.read()
    biff8 = struct.unpack_from('<H', stream, 4)[0] == 0x0600
    ciphers = {
        'xor': lambda: Xor(password, biff8),
        'rc4': lambda: StandardRc4(password),
        'cryptoapi40': lambda: CryptoApiRc4(password, 40),
        'cryptoapi128': lambda: CryptoApiRc4(password, 128),
    }
    with open(output, 'wb') as out:
        out.write(encrypt(stream, ciphers[method]()))


if __name__ == '__main__':
    main()
