# Resource number and file (in resources/img) of every image embedded into the kit.
set(LICE_IMAGES
  100 bg2.png
  101 KnobBigNew.png
  102 SwitchNew.png
  103 MyFader.png
  104 Logo.png
  105 SwitchSolo.png
  106 SwitchHide.png
  107 KnobMedium.png
  108 KnobSmall.png
  109 KnobBigFat.png
  110 FilterTypes.png
  111 Circ.png
  112 Q.png
  113 lock.png
  114 trash.png
)
