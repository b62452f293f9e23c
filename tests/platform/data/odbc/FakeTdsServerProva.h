#pragma once
// A fake database server on 127.0.0.1 for the connects that the ODBC backend makes through
// FreeTDS, the driver of a real installation: it listens on a port of its own, records every byte
// it receives, and answers in one of the ways a server must not be trusted to answer: never, a
// byte at a time, or with a pre-login that says it cannot encrypt. It runs on a thread of its own
// until it is destroyed, which closes every connection it accepted.
#include "fixtures/FakeSqlServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace odbc_test {

using fixtures::FreeTdsDriver;

class FakeTdsServer {
public:
    enum class Answer {
        Never,         // accepts, reads, and never answers
        AByteAtATime,  // answers the pre-login with one byte every kDripInterval, without end
        CannotEncrypt, // answers the pre-login "encryption not supported", then stays silent
    };
    static constexpr std::chrono::milliseconds kDripInterval{200};

    explicit FakeTdsServer(Answer answer) : answer_(answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(stop_, O_CLOEXEC) != 0)
            throw std::runtime_error("the fake server cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeTdsServer() {
        const char stop = 1;
        (void)!::write(stop_[1], &stop, 1);
        thread_.join();
        for (const Client& c : clients_)
            ::close(c.fd);
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;

    // The server as a connect names it: "127.0.0.1,port".
    std::string Server() const { return "127.0.0.1," + std::to_string(port_); }

    // Every byte received, over all connections.
    std::string Received() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int Connections() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }

    // Whether the bytes hold the password in any form a login carries it.
    static bool HoldsPassword(const std::string& bytes, const std::string& password) {
        return fixtures::FakeSqlServer::HoldsPassword(bytes, password);
    }

private:
    struct Client {
        int fd;
        bool answered = false; // the pre-login got its answer (or its first byte)
        std::size_t dripped = 0;
    };

    // A pre-login answer: the version option, then the encryption option "not supported" (2).
    static std::string PreLoginWithoutEncryption() {
        const std::string options("\x00\x00\x0B\x00\x06"
                                  "\x01\x00\x11\x00\x01"
                                  "\xFF",
                                  11);
        const std::string data("\x10\x00\x00\x00\x00\x00"
                               "\x02",
                               7);
        const std::size_t length = 8 + options.size() + data.size();
        std::string packet("\x04\x01\x00\x00\x00\x00\x01\x00", 8);
        packet[3] = static_cast<char>(length);
        return packet + options + data;
    }
    // What the byte-at-a-time server sends: the header of a pre-login answer far longer than it
    // will ever finish, then zero bytes.
    static char DripByte(std::size_t index) {
        static const std::string header("\x04\x01\x10\x00\x00\x00\x01\x00", 8);
        return index < header.size() ? header[index] : '\0';
    }

    void Serve() {
        for (;;) {
            std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Client& c : clients_)
                fds.push_back({c.fd, POLLIN, 0});
            const int timeout =
                answer_ == Answer::AByteAtATime ? static_cast<int>(kDripInterval.count()) : -1;
            if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
            if (fds[0].revents != 0) return;
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients_.push_back(Client{fd});
                    const std::lock_guard<std::mutex> lock(mutex_);
                    ++connections_;
                }
            }
            for (std::size_t i = 0; i + 2 < fds.size() && i < clients_.size(); ++i) {
                Client& c = clients_[i];
                if (fds[i + 2].revents & (POLLIN | POLLHUP)) {
                    char buffer[4096];
                    const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
                    if (got > 0) {
                        const std::lock_guard<std::mutex> lock(mutex_);
                        received_.append(buffer, static_cast<std::size_t>(got));
                        c.answered = c.answered || AnswerFirstBytes(c);
                    }
                }
                if (answer_ == Answer::AByteAtATime && c.answered) {
                    const char byte = DripByte(c.dripped++);
                    (void)::send(c.fd, &byte, 1, MSG_NOSIGNAL);
                }
            }
        }
    }

    // Answers a client's first bytes; says whether it has answered.
    bool AnswerFirstBytes(const Client& c) const {
        switch (answer_) {
        case Answer::Never:
            return true;
        case Answer::AByteAtATime:
            return true; // the bytes follow, one a turn
        case Answer::CannotEncrypt: {
            const std::string packet = PreLoginWithoutEncryption();
            (void)::send(c.fd, packet.data(), packet.size(), MSG_NOSIGNAL);
            return true;
        }
        }
        return true;
    }

    const Answer answer_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::vector<Client> clients_; // the server's thread only
    mutable std::mutex mutex_;
    std::string received_;
    int connections_ = 0;
    std::thread thread_;
};

} // namespace odbc_test
