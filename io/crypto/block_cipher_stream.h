#pragma once
// Block-cipher streams: a YStream in front of an inner stream that gathers written bytes into
// plaintext blocks, passes each full block through a block mode and the cipher, and writes the
// cipher block to the inner stream; reading runs the other way. The cipher comes from a derived
// class. A stream is used either for writing or for reading, by one thread at a time.

#include <cstdint>
#include <memory>

#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"
#include "io/streams/stream.h"

namespace veltrane::inline io {

/// How blocks are prepared before and after the cipher.
class YBlockMode {
public:
    virtual ~YBlockMode() = default;
    virtual void Init(int32_t plainBlockSize, int32_t cipherBlockSize) = 0;
    /// True: encrypt the block. False: write `length` bytes of the block as they now are.
    virtual bool PrepareEncrypt(uint8_t* block, int32_t& length) = 0;
    /// Returns the cipher block size.
    virtual int32_t FinishEncrypt(uint8_t* cipherBlock) = 0;
    /// True: decrypt the block. False: hand out `length` bytes of the block as they now are.
    virtual bool PrepareDecrypt(uint8_t* block, int32_t& length) = 0;
    /// Returns the plaintext block size.
    virtual int32_t FinishDecrypt(uint8_t* plainBlock) = 0;
};

/// Every block enciphered by itself; the last plaintext block is filled up with zero bytes, which
/// a reader receives as data.
class YPlainBlockMode final : public YBlockMode {
public:
    void Init(int32_t plainBlockSize, int32_t cipherBlockSize) override;
    bool PrepareEncrypt(uint8_t* block, int32_t& length) override;
    int32_t FinishEncrypt(uint8_t* cipherBlock) override;
    bool PrepareDecrypt(uint8_t* block, int32_t& length) override;
    int32_t FinishDecrypt(uint8_t* plainBlock) override;

private:
    int32_t plainSize_ = 0;
    int32_t cipherSize_ = 0;
};

/// Chained blocks with a zero initial vector: each full block is XOR-ed with the previous cipher
/// block before the cipher; a final partial block is only XOR-ed with the start of the last full
/// plaintext block (not enciphered), so the cipher text is exactly as long as the plaintext.
/// This is the stored format of existing files; it hides data from a casual look but does not
/// authenticate it.
class YChainedBlockMode final : public YBlockMode {
public:
    void Init(int32_t plainBlockSize, int32_t cipherBlockSize) override;
    bool PrepareEncrypt(uint8_t* block, int32_t& length) override;
    int32_t FinishEncrypt(uint8_t* cipherBlock) override;
    bool PrepareDecrypt(uint8_t* block, int32_t& length) override;
    int32_t FinishDecrypt(uint8_t* plainBlock) override;

private:
    int32_t plainSize_ = 0;
    int32_t cipherSize_ = 0;
    int32_t registerLength_ = 0;
    YByteBuffer plainRegister_;   // plaintext of the last full block
    YByteBuffer cipherRegister_;  // cipher text of the last full block
};

class YBlockCipherStream : public YStream {
public:
    /// Drops bytes still waiting for a full block (call Finish first); never throws.
    ~YBlockCipherStream() override;
    YBlockCipherStream(const YBlockCipherStream&) = delete;
    YBlockCipherStream& operator=(const YBlockCipherStream&) = delete;

    /// Writes every block as soon as it is full. Throws "Buffering stream has not been
    /// initialized." (code 258) while a block size is not positive; inner-stream errors pass
    /// through.
    void Write(const void* data, int64_t length) override;
    /// Delivers the requested length, or fewer only at the end of the inner stream's data. Same
    /// initialisation error as Write.
    int64_t Read(void* buffer, int64_t length) override;

    /// Writes the pending partial block, as the block mode wants it. Does not reset the mode: a
    /// stream written after Finish continues the chain.
    virtual void Finish();
    /// The cipher on one block: plaintext block size bytes in, cipher block size bytes out.
    virtual void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) = 0;
    virtual void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) = 0;

    int32_t PlainBlockSize() const noexcept { return static_cast<int32_t>(plain_.size); }
    int32_t CipherBlockSize() const noexcept { return static_cast<int32_t>(cipher_.size); }

protected:
    /// The inner stream is not owned: it is never deleted or closed here and must outlive this.
    explicit YBlockCipherStream(YStream* inner) : inner_(inner) {}

    /// Sizes both block buffers, forgets pending bytes and keeps or installs the mode (creating
    /// `defaultMode` when there is none yet), then initialises the mode.
    void SetBlockSizes(int32_t plainBlockSize, int32_t cipherBlockSize, std::unique_ptr<YBlockMode> defaultMode);
    YStream* Inner() const noexcept { return inner_; }

private:
    void CheckInitialised() const;

    YStream* inner_;
    YByteBuffer plain_;
    YByteBuffer cipher_;
    int32_t plainPosition_ = 0;  // fill while writing; next undelivered decoded byte while reading
    int32_t tailPosition_ = 0;   // next undelivered byte of a passed-through tail
    int32_t tailLength_ = 0;
    std::unique_ptr<YBlockMode> mode_;
};

/// The key services shared by the concrete cipher streams.
class YCryptoStream : public YBlockCipherStream {
public:
    /// Throws "Service \"set crypto key length\" is not implemented." (code 1) unless provided.
    virtual void SetKeyLength(int32_t keyBits);
    /// A new random key from the operating system's random source.
    virtual void GenerateKey(bool option) = 0;
    virtual void SaveKey(YStream& stream, bool privatePart) = 0;
    /// Throws "Could not read the required data from stream." (code 256) when the stream ends
    /// before the whole key; the previous key then stays in force.
    virtual void LoadKey(YStream& stream, bool privatePart) = 0;
    /// Throws "Service \"set crypto-stream key in text form\" is not implemented." (code 1).
    virtual void SetKeyInTextForm(const YString& text);

protected:
    using YBlockCipherStream::YBlockCipherStream;
};

/// Throws "Buffering stream has not been initialized." (code 258).
[[noreturn]] void ThrowStreamNotInitialised();

}  // namespace veltrane::inline io
