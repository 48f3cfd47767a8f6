// `zoravel devices`: lists the audio devices PortAudio finds, with the index and name that
// --device takes for --listen and --play.
#ifndef ZORAVEL_TOOLS_DEVICESCOMMAND_H
#define ZORAVEL_TOOLS_DEVICESCOMMAND_H

namespace ZORAVEL {

class DevicesCommand {
 public:
  // 0 when PortAudio started (whether or not it found a device); throws CliError otherwise.
  static int run();
};

}  // namespace ZORAVEL

#endif
