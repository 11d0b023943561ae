#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>

namespace karvel::pairing::cpace {

// CPace-RISTR255-SHA512, initiator-responder setting, as specified by the CFRG draft
// draft-irtf-cfrg-cpace-21 (the working group repository's "draft-irtf-cfrg-cpace-21" text,
// commit caca86ad), built on libsodium 1.0.18's ristretto255 and SHA-512. A is the initiator
// (sends Ya first), B the responder. Explicit key confirmation follows the draft's section 10.4
// suggestion, with the role label in front so that neither tag can be reflected as the other:
//
//   mac_key = SHA-512("CPaceMac" || sid || ISK)
//   Ta = HMAC-SHA512-256(mac_key, "A" || transcript_ir(Ya, ADa, Yb, ADb)), Tb likewise with "B".
//
// The ephemeral scalar, K and ISK are wiped when the party is destroyed; K never leaves this
// file, as the draft requires.

inline constexpr int kElementBytes = 32;  // encoded ristretto255 element, also a scalar
inline constexpr int kIskBytes = 64;
inline constexpr int kTagBytes = 32;
inline constexpr char kDsi[] = "CPaceRistretto255";
inline constexpr int kHashBlockBytes = 128;  // SHA-512's input block (s_in_bytes)

// Makes libsodium ready (once per process); throws Error when it cannot be.
void ensureSodium();

// LEB128 length followed by the bytes.
QByteArray prependLen(QByteArrayView bytes);
QByteArray lvCat(std::initializer_list<QByteArrayView> parts);
// lv_cat(DSI, PRS, zero_bytes(len_zpad), CI, sid).
QByteArray generatorString(QByteArrayView dsi, QByteArrayView prs, QByteArrayView ci,
                           QByteArrayView sid, int hashBlockBytes = kHashBlockBytes);
// The encoded generator g = element_derivation(SHA-512(generator_string)).
QByteArray calculateGenerator(QByteArrayView prs, QByteArrayView ci, QByteArrayView sid);
// encode(scalar * decode(element)); empty when the element does not decode or the product is
// the identity (scalar_mult_vfy returning G.I, on which CPace aborts).
QByteArray scalarMultVfy(QByteArrayView scalar, QByteArrayView element);
// lv_cat(Ya, ADa) || lv_cat(Yb, ADb).
QByteArray transcriptIr(QByteArrayView ya, QByteArrayView adA, QByteArrayView yb,
                        QByteArrayView adB);
// SHA-512(lv_cat(DSI || "_ISK", sid, K) || transcript).
QByteArray intermediateKey(QByteArrayView sid, QByteArrayView k, QByteArrayView transcript);

enum class Role { A, B };

// One side of one run. Usage: share() and the own associated data go to the other side; when
// the other's share arrives, receive() derives ISK (false: the share was invalid, abort); then
// the tags are exchanged, A's first, and checked with verifyPeerTag().
class Party {
  public:
    // The scalar is sampled uniformly from [1, L-1]; tests pass the draft's fixed one.
    Party(Role role, QByteArrayView prs, QByteArrayView ci, QByteArrayView sid,
          QByteArrayView ownAd, QByteArrayView fixedScalar = {});
    ~Party();
    Party(const Party&) = delete;
    Party& operator=(const Party&) = delete;

    Role role() const { return role_; }
    const QByteArray& share() const { return share_; }
    bool receive(QByteArrayView peerShare, QByteArrayView peerAd);
    bool hasKey() const { return !isk_.isEmpty(); }

    // Only after a successful receive().
    const QByteArray& intermediateKey() const { return isk_; }
    QByteArray ownTag() const;
    bool verifyPeerTag(QByteArrayView tag) const;

  private:
    QByteArray tag(char label) const;

    Role role_;
    QByteArray sid_;
    QByteArray ownAd_;
    QByteArray scalar_;
    QByteArray share_;
    QByteArray transcript_;
    QByteArray isk_;
    QByteArray macKey_;
};

}  // namespace karvel::pairing::cpace
