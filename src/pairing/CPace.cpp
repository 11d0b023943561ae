/*
 * Implements the CPace key exchange over ristretto255 and SHA-512 with libsodium, with tag-based
 * key confirmation. The free functions build its byte strings: length-prefixed concatenation, the
 * generator string hashed to an element, the ordered transcript and the intermediate key. Party
 * joins them: the constructor picks a scalar and computes the share, receive derives the key once,
 * and tags work only after that. Secret buffers are zeroed through wipe once no longer needed.
 */
#include "pairing/CPace.h"

#include <sodium.h>

#include <QCoreApplication>

#include "platform/Error.h"

namespace karvel::pairing::cpace {

namespace {

// Texts that may reach the user (error messages).
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Pairing)
};

const unsigned char* bytes(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

void wipe(QByteArray& secret) {
    // sodium_memzero is a zeroing the compiler may not drop as dead; clear then releases the
    // buffer.
    if (!secret.isEmpty()) sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

QByteArray sha512(QByteArrayView input) {
    QByteArray out(crypto_hash_sha512_BYTES, '\0');
    crypto_hash_sha512(bytes(out), bytes(input), quint64(input.size()));
    return out;
}

}  // namespace

void ensureSodium() {
    if (sodium_init() < 0) throw Error(Text::tr("libsodium could not be initialised"));
}

QByteArray prependLen(QByteArrayView data) {
    QByteArray out;
    quint64 length = quint64(data.size());
    // Seven bits per byte, low bits first, top bit set while more follow: length 300 becomes 0xAC
    // 0x02, and 0 still writes one zero byte.
    do {
        unsigned char byte = length & 0x7f;
        length >>= 7;
        if (length != 0) byte |= 0x80;
        out.append(char(byte));
    } while (length != 0);
    out.append(data.data(), data.size());
    return out;
}

QByteArray lvCat(std::initializer_list<QByteArrayView> parts) {
    QByteArray out;
    for (QByteArrayView part : parts) out += prependLen(part);
    return out;
}

QByteArray generatorString(QByteArrayView dsi, QByteArrayView prs, QByteArrayView ci,
                           QByteArrayView sid, int hashBlockBytes) {
    // Counts DSI, PRS and the zero block's one-byte prefix against one hash block: this DSI takes
    // 18 bytes, so an 8-byte PRS gives 9+18+1 = 28 and zpad 100.
    const qsizetype used = prependLen(prs).size() + prependLen(dsi).size() + 1;
    const qsizetype zpad = std::max<qsizetype>(0, hashBlockBytes - used);
    const QByteArray zeros(zpad, '\0');
    return lvCat({dsi, prs, zeros, ci, sid});
}

QByteArray calculateGenerator(QByteArrayView prs, QByteArrayView ci, QByteArrayView sid) {
    ensureSodium();
    QByteArray genString = generatorString(kDsi, prs, ci, sid);
    QByteArray hash = sha512(genString);
    QByteArray g(crypto_core_ristretto255_BYTES, '\0');
    // The 64-byte SHA-512 digest is exactly the input from_hash maps onto a group element.
    crypto_core_ristretto255_from_hash(bytes(g), bytes(hash));
    wipe(genString);
    wipe(hash);
    return g;
}

QByteArray scalarMultVfy(QByteArrayView scalar, QByteArrayView element) {
    ensureSodium();
    // Wrong lengths give the same empty result as an invalid element, so callers have one failure
    // test.
    if (scalar.size() != crypto_scalarmult_ristretto255_SCALARBYTES ||
        element.size() != crypto_scalarmult_ristretto255_BYTES)
        return {};
    QByteArray out(crypto_scalarmult_ristretto255_BYTES, '\0');
    // Fails for an encoding that does not decode (non-canonical included) and for an identity
    // result: both are the draft's G.I.
    if (crypto_scalarmult_ristretto255(bytes(out), bytes(scalar), bytes(element)) != 0) return {};
    return out;
}

QByteArray transcriptIr(QByteArrayView ya, QByteArrayView adA, QByteArrayView yb,
                        QByteArrayView adB) {
    // A's share and data always come first, so both roles hash the same bytes; receive orders its
    // arguments by role.
    return lvCat({ya, adA}) + lvCat({yb, adB});
}

QByteArray intermediateKey(QByteArrayView sid, QByteArrayView k, QByteArrayView transcript) {
    const QByteArray dsiIsk = QByteArray(kDsi) + "_ISK";
    QByteArray input = lvCat({dsiIsk, sid, k}) + transcript.toByteArray();
    QByteArray isk = sha512(input);
    wipe(input);
    return isk;
}

Party::Party(Role role, QByteArrayView prs, QByteArrayView ci, QByteArrayView sid,
             QByteArrayView ownAd, QByteArrayView fixedScalar)
    : role_(role), sid_(sid.toByteArray()), ownAd_(ownAd.toByteArray()) {
    ensureSodium();
    // An empty fixedScalar means a fresh random scalar; a given one is used as it is.
    if (fixedScalar.isEmpty()) {
        scalar_ = QByteArray(crypto_core_ristretto255_SCALARBYTES, '\0');
        crypto_core_ristretto255_scalar_random(bytes(scalar_));
    } else {
        scalar_ = fixedScalar.toByteArray();
    }
    QByteArray g = calculateGenerator(prs, ci, sid);
    share_ = QByteArray(crypto_scalarmult_ristretto255_BYTES, '\0');
    // g comes from the hash-to-group map, so only a zero scalar could give the identity.
    if (crypto_scalarmult_ristretto255(bytes(share_), bytes(scalar_), bytes(g)) != 0)
        throw Error(Text::tr("The key exchange could not make its share"));
    wipe(g);
}

Party::~Party() {
    wipe(scalar_);
    wipe(isk_);
    wipe(macKey_);
}

bool Party::receive(QByteArrayView peerShare, QByteArrayView peerAd) {
    // A party derives its key once; later calls change nothing and report false, and the scalar is
    // gone after success anyway.
    if (hasKey()) return false;
    QByteArray k = scalarMultVfy(scalar_, peerShare);
    if (k.isEmpty()) return false;
    transcript_ = role_ == Role::A ? transcriptIr(share_, ownAd_, peerShare, peerAd)
                                   : transcriptIr(peerShare, peerAd, share_, ownAd_);
    isk_ = cpace::intermediateKey(sid_, k, transcript_);
    wipe(k);
    wipe(scalar_);  // one use only
    QByteArray macInput = QByteArray("CPaceMac") + sid_ + isk_;
    macKey_ = sha512(macInput);
    wipe(macInput);
    return true;
}

QByteArray Party::tag(char label) const {
    if (!hasKey()) return {};
    QByteArray message = QByteArray(1, label) + transcript_;
    QByteArray out(crypto_auth_hmacsha512256_BYTES, '\0');
    crypto_auth_hmacsha512256_state state;
    crypto_auth_hmacsha512256_init(&state, reinterpret_cast<const unsigned char*>(macKey_.data()),
                                   size_t(macKey_.size()));
    crypto_auth_hmacsha512256_update(&state, bytes(message), quint64(message.size()));
    crypto_auth_hmacsha512256_final(&state, bytes(out));
    // The HMAC state holds key-derived data, so it is zeroed before returning.
    sodium_memzero(&state, sizeof state);
    return out;
}

QByteArray Party::ownTag() const {
    return tag(role_ == Role::A ? 'A' : 'B');
}

bool Party::verifyPeerTag(QByteArrayView peerTag) const {
    // The length check comes first because crypto_verify_32 compares exactly 32 bytes, in constant
    // time; the expected tag carries the peer's label.
    if (!hasKey() || peerTag.size() != kTagBytes) return false;
    const QByteArray expected = tag(role_ == Role::A ? 'B' : 'A');
    return crypto_verify_32(bytes(expected), bytes(peerTag)) == 0;
}

}  // namespace karvel::pairing::cpace
