import { DEFAULT_SKIN, isDesktopHost, spriteSheetPath, type SkinId } from '../userPreferences';

// The character on its 180 x 220 stage. Until the sprite renderer arrives it shows the first frame
// of the skin's idle strip (frames are drawn at 2x, 360 x 440); a plain browser has no sprites to
// serve, so it shows a name mark instead.
export function PemoCharacter({ skin = DEFAULT_SKIN, bubbleText }: { skin?: SkinId; bubbleText?: string | null }) {
  const title = bubbleText ?? undefined;
  return (
    <div className="pemo-pet-stage" data-skin={skin}>
      {isDesktopHost() ? (
        <div
          className="character-still"
          role="img"
          aria-label="汀禾"
          title={title}
          style={{ backgroundImage: `url('${spriteSheetPath(skin, 'idle_loop')}')` }}
        />
      ) : (
        <div className="character-placeholder" title={title}>
          汀禾
        </div>
      )}
    </div>
  );
}
