// SEED-CBC and base64 against OpenSSL on the same inputs in the same run. After the table, each
// ours/OpenSSL throughput ratio is printed on a line of its own; on a busy machine run it with
// --benchmark_repetitions=5 so the ratios compare medians.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gridora/util/base64.h"
#include "gridora/util/seed.h"

namespace zt = gridora::ztutils;
using Bytes = std::vector<unsigned char>;

namespace {

const unsigned char kKey[16] = {'5', '0', '8', '1', '7', '2', '6', '3',
                                '5', '4', '9', '0', '8', '1', '7', '2'};
const unsigned char kIv[16] = {};

Bytes randomBytes(std::size_t length) {
    std::mt19937 random(static_cast<unsigned>(length));
    Bytes bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

EVP_CIPHER* openSslSeedCbc() {
    static EVP_CIPHER* cipher = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
    }();
    return cipher;
}

// One whole message per call, key schedule and padding included on both sides.
int openSslCbc(EVP_CIPHER_CTX* ctx, bool encrypt, const Bytes& in, Bytes& out) {
    int head = 0;
    int tail = 0;
    EVP_CipherInit_ex2(ctx, openSslSeedCbc(), kKey, kIv, encrypt ? 1 : 0, nullptr);
    EVP_CipherUpdate(ctx, out.data(), &head, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + head, &tail);
    return head + tail;
}

Bytes oursEncrypted(const Bytes& plain) {
    Bytes cipher(plain.size() + 16);
    cipher.resize(static_cast<std::size_t>(
        zt::SEED_CBC_PKCS5_ENCRYPT(kKey, kIv, plain.data(), plain.size(), cipher.data())));
    return cipher;
}

// Messages just under the cipher's plaintext limits: 1 KiB and 10 KiB once padded.
void SeedEncryptOurs(benchmark::State& state) {
    const Bytes plain = randomBytes(static_cast<std::size_t>(state.range(0)) - 1);
    Bytes out(plain.size() + 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zt::SEED_CBC_PKCS5_ENCRYPT(kKey, kIv, plain.data(), plain.size(), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SeedEncryptOpenSsl(benchmark::State& state) {
    const Bytes plain = randomBytes(static_cast<std::size_t>(state.range(0)) - 1);
    Bytes out(plain.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        benchmark::DoNotOptimize(openSslCbc(ctx, true, plain, out));
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SeedDecryptOurs(benchmark::State& state) {
    const Bytes cipher = oursEncrypted(randomBytes(static_cast<std::size_t>(state.range(0)) - 1));
    Bytes out(cipher.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zt::SEED_CBC_PKCS5_DECRYPT(kKey, kIv, cipher.data(), cipher.size(), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SeedDecryptOpenSsl(benchmark::State& state) {
    const Bytes cipher = oursEncrypted(randomBytes(static_cast<std::size_t>(state.range(0)) - 1));
    Bytes out(cipher.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        benchmark::DoNotOptimize(openSslCbc(ctx, false, cipher, out));
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int kBase64Size = 1 << 20;

// Ours returns a new string each time (allocation included); OpenSSL writes into a buffer.
void Base64EncodeOurs(benchmark::State& state) {
    const Bytes bytes = randomBytes(kBase64Size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gridora::base64_encode(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * kBase64Size);
}

void Base64EncodeOpenSsl(benchmark::State& state) {
    const Bytes bytes = randomBytes(kBase64Size);
    Bytes out(bytes.size() / 3 * 4 + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), bytes.data(), kBase64Size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBase64Size);
}

void Base64DecodeOurs(benchmark::State& state) {
    const Bytes bytes = randomBytes(kBase64Size);
    const std::string text = gridora::base64_encode(bytes.data(), bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(gridora::base64_decode(text));
    }
    state.SetBytesProcessed(state.iterations() * kBase64Size);
}

void Base64DecodeOpenSsl(benchmark::State& state) {
    const Bytes bytes = randomBytes(kBase64Size);
    const std::string text = gridora::base64_encode(bytes.data(), bytes.size());
    Bytes out(bytes.size() + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBase64Size);
}

BENCHMARK(SeedEncryptOurs)->Arg(1024)->Arg(10240);
BENCHMARK(SeedEncryptOpenSsl)->Arg(1024)->Arg(10240);
BENCHMARK(SeedDecryptOurs)->Arg(1024)->Arg(10240);
BENCHMARK(SeedDecryptOpenSsl)->Arg(1024)->Arg(10240);
BENCHMARK(Base64EncodeOurs);
BENCHMARK(Base64EncodeOpenSsl);
BENCHMARK(Base64DecodeOurs);
BENCHMARK(Base64DecodeOpenSsl);

// Shows the usual table and keeps each run's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end()) {
                rates[run.benchmark_name()] = found->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
};

// With --benchmark_repetitions the median of the runs, otherwise the single run.
double rateOf(const RatioReporter& reporter, const std::string& name) {
    for (const std::string& key : {name + "_median", name}) {
        const auto found = reporter.rates.find(key);
        if (found != reporter.rates.end()) {
            return found->second;
        }
    }
    return 0;
}

void printRatio(const RatioReporter& reporter, const char* label, const std::string& ours,
                const std::string& theirs, double target) {
    const double theirRate = rateOf(reporter, theirs);
    if (theirRate <= 0) {
        return;
    }
    const double ratio = rateOf(reporter, ours) / theirRate;
    std::printf("ratio %s ours/OpenSSL: %.2f (target >= %.1f%s)\n", label, ratio, target,
                ratio >= target ? "" : ", MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    printRatio(reporter, "SEED-CBC encrypt 1 KiB", "SeedEncryptOurs/1024",
               "SeedEncryptOpenSsl/1024", 1.0);
    printRatio(reporter, "SEED-CBC encrypt 10 KiB", "SeedEncryptOurs/10240",
               "SeedEncryptOpenSsl/10240", 1.0);
    printRatio(reporter, "SEED-CBC decrypt 1 KiB", "SeedDecryptOurs/1024",
               "SeedDecryptOpenSsl/1024", 1.0);
    printRatio(reporter, "SEED-CBC decrypt 10 KiB", "SeedDecryptOurs/10240",
               "SeedDecryptOpenSsl/10240", 1.0);
    printRatio(reporter, "base64 encode 1 MiB", "Base64EncodeOurs", "Base64EncodeOpenSsl", 1.5);
    printRatio(reporter, "base64 decode 1 MiB", "Base64DecodeOurs", "Base64DecodeOpenSsl", 1.5);
    benchmark::Shutdown();
    return 0;
}
