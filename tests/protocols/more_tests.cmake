# sACN intake: codec and receiver.
lumivane_test(sacn_tests
  SOURCES sacn_codec_test.cpp sacn_receiver_test.cpp
  DEPS lumivane_protocols
  LABELS protocols)

# ArtDmx output: the unicast and the broadcast sender.
lumivane_test(sender_tests
  SOURCES sender_test.cpp
  DEPS lumivane_protocols
  LABELS protocols)

lumivane_test(link_frame_tests
  SOURCES link_frame_test.cpp
  DEPS lumivane_protocols
  LABELS protocols)

# Real broadcast between two network namespaces joined by a veth pair (root, isolated only).
lumivane_test(broadcast_netns_tests
  SOURCES broadcast_netns_test.cpp
  DEPS lumivane_protocols
  LABELS protocols)
