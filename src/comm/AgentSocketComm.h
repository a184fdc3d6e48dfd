#ifndef DOVU_COMM_AGENTSOCKETCOMM_H
#define DOVU_COMM_AGENTSOCKETCOMM_H

#include "comm/Socket.h"
#include "comm/SocketAddress.h"
#include "localisation/BeamEvent.h"
#include "model/Types.h"
#include "parser/Predicate.h"
#include "parser/PortableParser.h"
#include "parser/rf.h"

#include <Eigen/Core>
#include <deque>
#include <functional>
#include <sigc++/signal.h>
#include <string>
#include <sys/time.h>

namespace dovu {

/// The agent's link to the simulation server: one TCP connection, the queue
/// of outgoing command trees, the receive buffer and the message parser.
///
/// Every message, both ways, is a frame: the payload length as 4 bytes, most
/// significant first, then the S-expression text. Once per cycle `update`
/// queues (syn), sends the whole queue as one frame and blocks until one
/// server message has been read and parsed; `getMessageRoot` then gives its
/// tree.
///
///   Singleton<AgentSocketComm>::initialize();
///   AgentSocketComm &comm = Singleton<AgentSocketComm>::getInstance();
///   comm.setSocket(nuxo::Socket(AF_INET, SOCK_STREAM, 0));
///   comm.setAddress(nuxo::SocketAddress(AF_INET, port, host));
///   comm.connect();                       // connect + reapplyStatusFlags
///   comm.queueMessage(sceneTree);         // leaves with the first update
///   comm.update();
class AgentSocketComm
{
public:
  /// Size of the receive buffer; payloads above maxPayload are dropped.
  static constexpr unsigned bufferSize = 65536;
  static constexpr unsigned maxPayload = 65534;
  /// Seconds without data after which the receiver gives up.
  static constexpr float silenceLimit = 5.0f;

  AgentSocketComm();
  ~AgentSocketComm();

  AgentSocketComm(AgentSocketComm const &) = delete;
  AgentSocketComm &operator=(AgentSocketComm const &) = delete;

  /// Queues (syn), sends everything queued, then receives one message.
  void update();

  /// Sends every queued command, oldest first, as one frame (nothing when
  /// the queue is empty). The queue is empty afterwards, also on failure.
  void send();

  /// Writes one frame: 4-byte big-endian length, then text. Throws
  /// std::runtime_error with the system's text when the write fails
  /// (a closed connection included).
  void sendMessage(std::string const &text);

  /// Reads one frame and parses it. Throws std::runtime_error ("connection
  /// died" when the server closed the connection, "Server seems to have
  /// given up", or the system's text) or a DovuException pointer (a parser
  /// error); the catcher owns and must delete the latter.
  void receive();

  /// The top of the parser's stack: after a complete message its root
  /// container; empty when the stack is empty.
  rf<Predicate> getMessageRoot() const;

  // The connection, installed by the start-up.
  void setSocket(nuxo::Socket const &socket) { d_socket = socket; }
  nuxo::Socket &getSocket() { return d_socket; }
  void setAddress(nuxo::SocketAddress const &address) { d_address = address; }
  nuxo::SocketAddress &getAddress() { return d_address; }
  /// Connects the socket to the address and reapplies its status flags.
  void connect();

  /// Appends a tree at the back of the outgoing queue (the scene command).
  void queueMessage(rf<Predicate> const &message);
  /// Number of trees waiting in the outgoing queue.
  unsigned queueSize() const { return static_cast<unsigned>(d_queue.size()); }
  /// The text the queue would send now (without the frame's prefix).
  std::string getQueueText() const;

  // Message builders: each returns the command's tree; its queue partner
  // appends the same tree to the outgoing queue.
  static rf<Predicate> makeInitMessage(int playerNumber, std::string const &teamName);
  static rf<Predicate> makeSynMessage();
  /// Speed in rad/s, sent in degrees per second.
  static rf<Predicate> makeHingeJointMessage(Types::Joint joint, double speed);
  /// Value sent unchanged.
  static rf<Predicate> makeTorqueJointMessage(Types::Joint joint, double value);
  /// Speeds in rad/s, sent in degrees per second.
  static rf<Predicate> makeUniversalJointMessage(Types::Joint joint, double speed1, double speed2);
  static rf<Predicate> makeSayMessage(std::string const &text);
  /// x, y (metres), facing angle (degrees), sent unchanged.
  static rf<Predicate> makeBeamMessage(Eigen::Vector3d const &pose);

  void queueInitMessage(int playerNumber, std::string const &teamName);
  void queueSynMessage();
  void queueHingeJointMessage(Types::Joint joint, double speed);
  void queueTorqueJointMessage(Types::Joint joint, double value);
  void queueUniversalJointMessage(Types::Joint joint, double speed1, double speed2);
  void queueSayMessage(std::string const &text);
  void queueBeamMessage(Eigen::Vector3d const &pose);

  /// Joint speed in rad/s as the server wants it: degrees per second.
  static double toDegrees(double speed);

  /// The one place a number enters an outgoing command: a number that is
  /// not finite is never written; 0 goes out in its place (a joint then
  /// stops) and a line is written to standard error.
  static void addNumber(rf<Predicate> const &list, double value);

  /// Beam notices for the localiser; nothing emits it.
  sigc::signal<void, rf<BeamEvent> > d_beamSignal;
  sigc::signal<void, rf<BeamEvent> > &getBeamSignal() { return d_beamSignal; }

  /// Where the receiver learns whether the playing side is known (0 or 1)
  /// or not yet (2). By default the WorldModel singleton; tests may put a
  /// function of their own here.
  void setTeamSideSource(std::function<int()> source) { d_teamSide = std::move(source); }

  /// Moves the time of the last data; for tests of the silence limit.
  void setTimeOfLastData(timeval const &time) { d_timeOfLastData = time; }

private:
  /// Feeds the payload of the frame at start (held bytes of it in the
  /// buffer), reading its missing tail.
  void feedFrame(unsigned start, unsigned held, unsigned length);
  /// One read: the count of bytes (0 when none came yet); throws on a
  /// closed connection, a read error or the silence limit.
  int readSome(char *into, unsigned count);
  void checkSilence();
  /// The frame start among the bytes from..end of the buffer.
  unsigned chooseFrame(unsigned from, unsigned end, bool sideKnown) const;

  char d_buffer[bufferSize];
  std::deque<rf<Predicate> > d_queue;
  PortableParser d_parser;
  timeval d_timeOfLastData;
  timeval d_timeOfLatestCheck;
  nuxo::Socket d_socket;
  nuxo::SocketAddress d_address;
  std::function<int()> d_teamSide;
};

} // namespace dovu

#endif
